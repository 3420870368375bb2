/*
 * Shows, replaces and closes desktop notifications over D-Bus without blocking on a reply. A post
 * first waits until the server's capabilities are known, then goes out as Notify; the answer
 * brings the server's number, kept in m_shown under our own id. One Notify per id is out at a
 * time: a post or removal that arrives meanwhile is noted on the entry and carried out after the
 * answer. Signals from the server are mapped back to our ids through m_shown.
 */
#include "Platform/DBusNotifier.h"

#include "Platform/Log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QStringList>
#include <QVariantMap>

namespace Platform {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kAppName = QStringLiteral("Quillmere");
// The desktop entry's name, so the server can show our name and icon.
const QString kDesktopEntry = QStringLiteral("quillmere");
// The server's own choice of how long a notification stays.
constexpr int kServerDefaultTimeout = -1;

QDBusMessage call(const QString& method)
{
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

// These errors mean that nobody owns the service's name or that the bus could not start an owner.
// failed() words them as a missing server, other errors as a refusal.
bool noServer(const QString& errorName)
{
    return errorName == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
        || errorName == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")
        || errorName.startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn"));
}

// A number outside 1 to 3 becomes Other, so an unexpected reason still leads to a closed() signal.
Notifier::CloseReason reasonOf(uint code)
{
    switch (code) {
    case 1:
        return Notifier::CloseReason::Expired;
    case 2:
        return Notifier::CloseReason::Dismissed;
    case 3:
        return Notifier::CloseReason::Withdrawn;
    default:
        return Notifier::CloseReason::Other;
    }
}
} // namespace

DBusNotifier::DBusNotifier(const QDBusConnection& sessionBus, QObject* parent) : Notifier(parent), m_bus(sessionBus)
{
    if (!m_bus.isConnected())
        return;
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onClosed(QDBusMessage)));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(QDBusMessage)));
    auto* watcher = new QDBusServiceWatcher(kService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString&) {
                // A new server knows nothing of what the old one showed, and may read other markup.
                m_capabilitiesKnown = false;
                // Entries in flight stay, because the handler in send() must still find them to
                // record the answer and to act on `next` or removeWhenShown.
                for (auto it = m_shown.begin(); it != m_shown.end();) {
                    if (it->inFlight)
                        ++it;
                    else
                        it = m_shown.erase(it);
                }
            });
}

void DBusNotifier::requestAuthorization()
{
    if (m_authorizationSaid)
        return;
    m_authorizationSaid = true;
    Log::info(QStringLiteral("Notifications: Linux asks no permission for them, so none is requested"));
}

void DBusNotifier::post(const Notification& notification)
{
    if (!m_bus.isConnected()) {
        failed(QStringLiteral("no-bus"), QString());
        return;
    }
    auto it = m_shown.find(notification.id);
    if (it != m_shown.end() && it->inFlight) {
        // Sent once the server has answered, so it can replace the one on its way.
        it->next = notification;
        // A post after a remove() wins: the removal asked for earlier is called off.
        it->removeWhenShown = false;
        return;
    }
    if (!m_capabilitiesKnown) {
        // Only the latest post of an id waits: posting A, B, A leaves B, A.
        m_waiting.removeIf([&](const Notification& waiting) { return waiting.id == notification.id; });
        m_waiting.append(notification);
        askCapabilities();
        return;
    }
    send(notification);
}

void DBusNotifier::remove(const QString& id)
{
    if (m_waiting.removeIf([&](const Notification& waiting) { return waiting.id == id; }) > 0)
        return;
    auto it = m_shown.find(id);
    if (it == m_shown.end())
        return;
    if (it->inFlight) {
        it->next.reset();
        it->removeWhenShown = true;
        return;
    }
    const uint serverId = it->serverId;
    // Forgotten before the close is sent, so the NotificationClosed that follows finds no entry
    // and our own removal emits no closed().
    m_shown.erase(it);
    close(serverId);
}

void DBusNotifier::askCapabilities()
{
    if (m_askingCapabilities)
        return;
    m_askingCapabilities = true;
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call(QStringLiteral("GetCapabilities"))), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        m_askingCapabilities = false;
        QDBusPendingReply<QStringList> reply = *w;
        if (reply.isError()) {
            failed(reply.error().name(), reply.error().message());
            // Nothing to show them on; a later post asks again.
            m_waiting.clear();
            return;
        }
        // Set before the loop below, or post() would put each notification back into m_waiting and
        // ask again.
        m_capabilitiesKnown = true;
        m_markup = reply.value().contains(QStringLiteral("body-markup"));
        const QList<Notification> waiting = std::exchange(m_waiting, {});
        for (const Notification& notification : waiting)
            post(notification);
    });
}

void DBusNotifier::send(const Notification& notification)
{
    // A new entry has serverId 0, which asks the server for a new notification; a kept entry
    // passes its old number, so the server replaces that one.
    Shown& shown = m_shown[notification.id];
    QStringList actions;
    // The protocol takes actions as one flat list of key, label, key, label: two actions give four
    // strings.
    for (const Notification::Action& action : notification.actions)
        actions << action.key << action.label;
    // The uchar matters: the protocol expects urgency as a byte, and an int would go out as
    // another D-Bus type.
    QVariantMap hints{{QStringLiteral("desktop-entry"), kDesktopEntry},
                      {QStringLiteral("urgency"), QVariant::fromValue(uchar(1))}};
    if (!notification.sound)
        hints.insert(QStringLiteral("suppress-sound"), true);
    QDBusMessage message = call(QStringLiteral("Notify"));
    // A server that reads markup would take "<b>" in a label from outside as markup.
    message << kAppName << shown.serverId << notification.icon << notification.summary
            << (m_markup ? notification.body.toHtmlEscaped() : notification.body) << actions << hints
            << kServerDefaultTimeout;
    shown.inFlight = true;
    shown.removeWhenShown = false;

    // The handler gets a copy of the id and looks the entry up again, since the `shown` reference
    // may no longer be valid once the hash has changed.
    const QString id = notification.id;
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, id](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<uint> reply = *w;
        auto it = m_shown.find(id);
        if (it == m_shown.end())
            return;
        it->inFlight = false;
        if (reply.isError()) {
            failed(reply.error().name(), reply.error().message());
            m_shown.erase(it);
            return;
        }
        it->serverId = reply.value();
        // The reply's sender is the server's unique bus name, the form that signals carry too, so
        // idOf() can compare the two.
        it->server = reply.reply().service();
        if (it->removeWhenShown) {
            const uint serverId = it->serverId;
            m_shown.erase(it);
            close(serverId);
        } else if (it->next) {
            // Taken out first, because post() may reuse this entry at once. That Notify carries
            // the number just received and so replaces the notification on screen.
            const Notification next = *std::exchange(it->next, std::nullopt);
            post(next);
        }
    });
}

void DBusNotifier::close(uint serverId)
{
    QDBusMessage message = call(QStringLiteral("CloseNotification"));
    message << serverId;
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(pending, &QDBusPendingCallWatcher::finished, pending, &QObject::deleteLater);
}

// Logs each kind of failure once in the life of this object. A missing bus and a missing server
// share the key "absent", so only the first of them is logged; other errors are told apart by
// name.
void DBusNotifier::failed(const QString& errorName, const QString& message)
{
    const bool absent = errorName == QLatin1String("no-bus") || noServer(errorName);
    const QString key = absent ? QStringLiteral("absent") : errorName;
    if (m_said.contains(key))
        return;
    m_said.insert(key);
    if (errorName == QLatin1String("no-bus"))
        Log::info(QStringLiteral("Cannot show notifications because there is no session bus"));
    else if (absent)
        Log::info(QStringLiteral("Cannot show notifications because no notification service is running (%1)")
                      .arg(Log::escaped(message)));
    else
        Log::info(QStringLiteral("Cannot show a notification because the notification service refused it (%1)")
                      .arg(Log::escaped(message)));
}

std::optional<QString> DBusNotifier::idOf(const QDBusMessage& message, uint serverId) const
{
    for (auto it = m_shown.cbegin(); it != m_shown.cend(); ++it) {
        // Numbers mean something only within one server, so the sender must match too. An entry in
        // flight is skipped: its number and server date from before the pending answer.
        if (!it->inFlight && it->serverId == serverId && it->server == message.service())
            return it.key();
    }
    return std::nullopt;
}

void DBusNotifier::onClosed(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    if (message.path() != kPath || args.size() != 2)
        return;
    const std::optional<QString> id = idOf(message, args.at(0).toUInt());
    if (!id)
        return;
    // Removed before the signal, so a slot that posts the same id again gets a new entry that is
    // not deleted here afterwards.
    m_shown.remove(*id);
    emit closed(*id, reasonOf(args.at(1).toUInt()));
}

void DBusNotifier::onActionInvoked(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    if (message.path() != kPath || args.size() != 2)
        return;
    // The entry is kept, so a later close or another action still finds it.
    if (const std::optional<QString> id = idOf(message, args.at(0).toUInt()))
        emit actionInvoked(*id, args.at(1).toString());
}

} // namespace Platform
