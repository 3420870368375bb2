#pragma once

#include "Platform/UnlockWatcher.h"

#include <QDBusConnection>
#include <QHash>

class QDBusMessage;

namespace Platform {

class Clock;

/// Unlocks from the screensaver on the session bus (ActiveChanged(false) of
/// org.freedesktop.ScreenSaver or org.gnome.ScreenSaver) and from logind on the system bus
/// (Unlock of this process's session). A signal counts only when its sender is the current
/// owner of the service's name, so no other program can fake an unlock. One unlock reported
/// by several of them within a second counts once. The buses are handed in so tests can serve
/// stand-ins.
class DBusUnlockWatcher final : public UnlockWatcher {
    Q_OBJECT

public:
    DBusUnlockWatcher(const QDBusConnection& sessionBus, const QDBusConnection& systemBus, Clock& clock,
                      QObject* parent = nullptr);

    void start() override;

private slots:
    // D-Bus signals can only be connected by slot name in Qt 6.4.
    void onFreedesktopActive(const QDBusMessage& message);
    void onGnomeActive(const QDBusMessage& message);
    void onSessionUnlock(const QDBusMessage& message);

private:
    void trackOwner(QDBusConnection& bus, const QString& name);
    void findSession();
    bool fromOwner(const QDBusMessage& message, const QString& name);
    void report();

    QDBusConnection m_session;
    QDBusConnection m_system;
    Clock& m_clock;
    bool m_started = false;
    QHash<QString, QString> m_owners;
    QString m_sessionPath;
    double m_lastUnlock = -1;
    // Screensaver names that answered GetNameOwner with no owner; 100 once one has one.
    int m_screensaverAnswers = 0;
};

} // namespace Platform
