#pragma once

#include "Platform/Notifier.h"

#include <QDBusConnection>
#include <QHash>
#include <QSet>

#include <optional>

class QDBusMessage;

namespace Platform {

/// Notifications through the desktop's notification server, org.freedesktop.Notifications
/// on the session bus: Notify (as "Quillmere") and CloseNotification, with NotificationClosed
/// and ActionInvoked followed. Only signals from the server that showed a notification count
/// for it. The body is escaped when the server says it reads markup. Linux asks no permission
/// for notifications, so requestAuthorization() only says so once in the log. Without a
/// server, one log line, and posting goes on doing nothing. The bus is handed in so tests
/// can serve a stand-in.
class DBusNotifier final : public Notifier {
    Q_OBJECT

public:
    explicit DBusNotifier(const QDBusConnection& sessionBus, QObject* parent = nullptr);

    void requestAuthorization() override;
    void post(const Notification& notification) override;
    void remove(const QString& id) override;

private slots:
    // D-Bus signals can only be connected by slot name in Qt 6.4.
    void onClosed(const QDBusMessage& message);
    void onActionInvoked(const QDBusMessage& message);

private:
    // What we know of one of our notifications.
    struct Shown {
        uint serverId = 0;
        // The connection that showed it: the only one whose signals count for it.
        QString server;
        bool inFlight = false;
        // Asked for while the Notify before it was still out.
        std::optional<Notification> next;
        bool removeWhenShown = false;
    };

    void askCapabilities();
    void send(const Notification& notification);
    void close(uint serverId);
    void failed(const QString& errorName, const QString& message);
    std::optional<QString> idOf(const QDBusMessage& message, uint serverId) const;

    QDBusConnection m_bus;
    QHash<QString, Shown> m_shown;
    // Posts that wait for the server's capabilities.
    QList<Notification> m_waiting;
    bool m_capabilitiesKnown = false;
    bool m_askingCapabilities = false;
    bool m_markup = false;
    bool m_authorizationSaid = false;
    QSet<QString> m_said;
};

} // namespace Platform
