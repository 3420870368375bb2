#include "Platform/KeychainSecretStore.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>
#include <QStringDecoder>

#include <qt6keychain/keychain.h>

namespace Platform {

namespace {
// The names under which a keyring that QtKeychain can use answers on the session bus.
const char* const kKeyringNames[] = {"org.freedesktop.secrets", "org.kde.kwalletd6", "org.kde.kwalletd5"};

template <class JobType>
JobType* makeJob(const QString& service, const QString& name)
{
    auto* job = new JobType(service);
    // Never the plain file QtKeychain can fall back to.
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    job->setKey(name);
    return job;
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

void KeychainSecretStore::read(const QString& name, QObject* context, ReadDone done)
{
    auto* job = makeJob<QKeychain::ReadPasswordJob>(m_service, name);
    // The answers carry what they need: the store may be gone before the keyring answers.
    QObject::connect(job, &QKeychain::Job::finished, context, [bus = m_bus, context, done](QKeychain::Job* finished) {
        const auto* reading = static_cast<QKeychain::ReadPasswordJob*>(finished);
        const Status status = statusOf(*finished, bus);
        if (status == Status::Done) {
            const std::optional<QString> text = strictUtf8(reading->binaryData());
            done(text ? Status::Done : Status::Failed, text.value_or(QString()));
            return;
        }
        if (status != Status::NotFound) {
            done(status, QString());
            return;
        }
        // A locked keyring hides what it holds, so "not found" may mean "locked".
        whetherLocked(bus, context, [done](bool locked) { done(locked ? Status::Locked : Status::NotFound, QString()); });
    });
    job->start();
}

void KeychainSecretStore::write(const QString& name, const QString& secret, QObject* context, Done done)
{
    auto* job = makeJob<QKeychain::WritePasswordJob>(m_service, name);
    job->setTextData(secret);
    QObject::connect(job, &QKeychain::Job::finished, context,
                     [bus = m_bus, done](QKeychain::Job* finished) { done(statusOf(*finished, bus)); });
    job->start();
}

void KeychainSecretStore::remove(const QString& name, QObject* context, Done done)
{
    auto* job = makeJob<QKeychain::DeletePasswordJob>(m_service, name);
    QObject::connect(job, &QKeychain::Job::finished, context, [bus = m_bus, done](QKeychain::Job* finished) {
        const Status status = statusOf(*finished, bus);
        done(status == Status::NotFound ? Status::Done : status);
    });
    job->start();
}

SecretStore::Status KeychainSecretStore::statusOf(const QKeychain::Job& job, const QDBusConnection& bus)
{
    switch (job.error()) {
    case QKeychain::NoError:
        return Status::Done;
    case QKeychain::EntryNotFound:
        return Status::NotFound;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return Status::Locked;
    case QKeychain::NoBackendAvailable:
        return Status::Unavailable;
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError:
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
    QDBusMessage get = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"),
                                                      QStringLiteral("/org/freedesktop/secrets/aliases/default"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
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
