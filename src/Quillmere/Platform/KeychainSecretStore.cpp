#include "Platform/KeychainSecretStore.h"

#include "Platform/KeychainModule.h"
#include "Platform/Modules.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QList>
#include <QPointer>
#include <QStringDecoder>
#include <QThreadPool>

#include <utility>

namespace Platform {

namespace {
// The names under which a keyring that QtKeychain can use answers on the session bus.
const char* const kKeyringNames[] = {"org.freedesktop.secrets", "org.kde.kwalletd6", "org.kde.kwalletd5"};

// GUI thread: whether the module's load has ended, and the jobs that wait for it, in order.
bool g_loaded = false;
bool g_loading = false;
QList<std::pair<QPointer<QObject>, std::function<void(const KeychainApi*)>>> g_waiting;

// QtKeychain, loaded on first use; null when its module is missing (which the loader has
// logged). Any thread.
const KeychainApi* keyring()
{
    static const auto table = Modules::function<KeychainApiFn>(
        QStringLiteral("quillmere-keyring"), "quillmere_keyring_api", QStringLiteral("use the keyring"));
    return table ? table() : nullptr;
}

std::optional<QString> strictUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}
} // namespace

KeychainSecretStore::KeychainSecretStore(const QString& service, const QDBusConnection& sessionBus)
    : m_service(service), m_bus(sessionBus)
{
}

void KeychainSecretStore::withKeyring(QObject* context, std::function<void(const KeychainApi*)> job)
{
    if (g_loaded) {
        job(keyring());
        return;
    }
    g_waiting.append({QPointer<QObject>(context), std::move(job)});
    if (g_loading)
        return;
    g_loading = true;
    // The first use comes when search or the settings first show whether keys are saved:
    // mapping QtKeychain and the libraries under it takes a while, so it happens on a thread
    // of the pool and no frame of that opening waits for it.
    QThreadPool::globalInstance()->start([] {
        keyring();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                g_loaded = true;
                const KeychainApi* api = keyring();
                for (const auto& [context, job] : std::exchange(g_waiting, {})) {
                    if (context)
                        job(api);
                }
            },
            Qt::QueuedConnection);
    });
}

void KeychainSecretStore::read(const QString& name, QObject* context, ReadDone done)
{
    // The answers carry what they need: the store may be gone before the keyring answers.
    withKeyring(context, [service = m_service, bus = m_bus, name, context, done](const KeychainApi* api) {
        if (!api) {
            done(Status::Unavailable, QString());
            return;
        }
        const KeychainApi::Answer answer = [bus, guard = QPointer<QObject>(context), done](KeychainApi::Outcome outcome,
                                                                                           const QByteArray& data) {
            if (!guard)
                return;
            const Status status = statusOf(outcome, bus);
            if (status == Status::Done) {
                const std::optional<QString> text = strictUtf8(data);
                done(text ? Status::Done : Status::Failed, text.value_or(QString()));
                return;
            }
            if (status != Status::NotFound) {
                done(status, QString());
                return;
            }
            // A locked keyring hides what it holds, so "not found" may mean "locked".
            whetherLocked(bus, guard,
                          [done](bool locked) { done(locked ? Status::Locked : Status::NotFound, QString()); });
        };
        api->read(&service, &name, &answer);
    });
}

void KeychainSecretStore::write(const QString& name, const QString& secret, QObject* context, Done done)
{
    withKeyring(context, [service = m_service, bus = m_bus, name, secret, context, done](const KeychainApi* api) {
        if (!api) {
            done(Status::Unavailable);
            return;
        }
        const KeychainApi::Answer answer = [bus, guard = QPointer<QObject>(context), done](KeychainApi::Outcome outcome,
                                                                                           const QByteArray&) {
            if (guard)
                done(statusOf(outcome, bus));
        };
        api->write(&service, &name, &secret, &answer);
    });
}

void KeychainSecretStore::remove(const QString& name, QObject* context, Done done)
{
    withKeyring(context, [service = m_service, bus = m_bus, name, context, done](const KeychainApi* api) {
        if (!api) {
            done(Status::Unavailable);
            return;
        }
        const KeychainApi::Answer answer = [bus, guard = QPointer<QObject>(context), done](KeychainApi::Outcome outcome,
                                                                                           const QByteArray&) {
            if (!guard)
                return;
            const Status status = statusOf(outcome, bus);
            done(status == Status::NotFound ? Status::Done : status);
        };
        api->remove(&service, &name, &answer);
    });
}

SecretStore::Status KeychainSecretStore::statusOf(KeychainApi::Outcome outcome, const QDBusConnection& bus)
{
    switch (outcome) {
    case KeychainApi::Outcome::Done:
        return Status::Done;
    case KeychainApi::Outcome::NotFound:
        return Status::NotFound;
    case KeychainApi::Outcome::Denied:
        return Status::Locked;
    case KeychainApi::Outcome::NoBackend:
        return Status::Unavailable;
    case KeychainApi::Outcome::Other:
        break;
    }
    // QtKeychain tells a keyring that is not running only by its error text.
    return keyringReachable(bus) ? Status::Failed : Status::Unavailable;
}

bool KeychainSecretStore::keyringReachable(const QDBusConnection& bus)
{
    if (!bus.isConnected())
        return false;
    QDBusConnectionInterface* daemon = bus.interface();
    const QStringList activatable = daemon->activatableServiceNames().value();
    for (const char* name : kKeyringNames) {
        const QString service = QLatin1String(name);
        if (daemon->isServiceRegistered(service).value() || activatable.contains(service))
            return true;
    }
    return false;
}

void KeychainSecretStore::whetherLocked(QDBusConnection bus, QObject* context, std::function<void(bool locked)> answer)
{
    if (!bus.isConnected()) {
        answer(false);
        return;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets/aliases/default"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    // Asking must not start a keyring that is not running.
    get.setAutoStartService(false);
    auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(get), context);
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, context, [answer](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<QDBusVariant> reply = *w;
        answer(!reply.isError() && reply.value().variant().toBool());
    });
}

} // namespace Platform
