#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace Testing {

/// A session bus of the test's own, with no services that can be started on demand: only
/// what the test starts answers on it. Stopped (by its own process) when destroyed.
class PrivateBus {
public:
    PrivateBus()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            return;
        const QString config = m_dir.path() + QStringLiteral("/bus.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                  " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                  "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>\n"
                                  "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                  "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                       .arg(m_dir.path())
                       .toUtf8());
        file.close();
        m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
        m_daemon.setStandardErrorFile(QProcess::nullDevice());
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(5000))
            return;
        if (!QTest::qWaitFor([this] { return m_daemon.canReadLine(); }, 10000))
            return;
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        QDBusConnection::disconnectFromBus(kConnection);
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            m_daemon.waitForFinished(5000);
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    /// Makes this the session bus of the process for libraries that find theirs through
    /// GLib (libsecret): it reads the address once per process, so call this before they
    /// first use a bus. GLib would end the process when the bus goes away; it no longer does.
    void becomeSessionBus() const;
    /// The address, for DBUS_SESSION_BUS_ADDRESS.
    QString address() const { return m_address; }
    /// A connection of the test process to this bus.
    QDBusConnection connection() const { return QDBusConnection::connectToBus(m_address, kConnection); }

private:
    static inline const QString kConnection = QStringLiteral("private-bus");
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

/// GNOME Keyring's Secret Service on a bus, unlocked with a password of the test's, keeping
/// its keyrings in a throwaway home of its own. Stopped (by its own process) when destroyed.
class KeyringDaemon {
public:
    explicit KeyringDaemon(const PrivateBus& bus) : KeyringDaemon(bus.address()) { }
    /// On the bus at `busAddress` (empty: none, and the daemon does not start).
    explicit KeyringDaemon(const QString& busAddress)
    {
        if (busAddress.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
            return;
        QDir(m_home.path()).mkpath(QStringLiteral("home"));
        QDir(m_home.path()).mkpath(QStringLiteral("data"));
        QDir(m_home.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(m_home.path() + QStringLiteral("/runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        env.insert(QStringLiteral("HOME"), home());
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path() + QStringLiteral("/runtime"));
        // No window may ask for a password: a prompt fails at once instead.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        m_daemon.setProcessEnvironment(env);
        m_daemon.setStandardOutputFile(QProcess::nullDevice());
        m_daemon.setStandardErrorFile(QProcess::nullDevice());
        m_daemon.start(
            QStringLiteral("gnome-keyring-daemon"),
            {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        if (!m_daemon.waitForStarted(5000))
            return;
        m_daemon.write("test-keyring-password");
        m_daemon.closeWriteChannel();
        QDBusConnection connection = QDBusConnection::connectToBus(busAddress, QStringLiteral("keyring-daemon-watch"));
        m_running = QTest::qWaitFor(
            [&] {
                return m_daemon.state() == QProcess::Running
                    && connection.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
            },
            10000);
        QDBusConnection::disconnectFromBus(QStringLiteral("keyring-daemon-watch"));
    }
    ~KeyringDaemon()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            m_daemon.waitForFinished(5000);
        }
    }
    KeyringDaemon(const KeyringDaemon&) = delete;
    KeyringDaemon& operator=(const KeyringDaemon&) = delete;

    bool isRunning() const { return m_running; }
    /// The daemon's home folder: everything it writes is below it.
    QString home() const { return m_home.path() + QStringLiteral("/home"); }
    QString root() const { return m_home.path(); }

private:
    QTemporaryDir m_home;
    QProcess m_daemon;
    bool m_running = false;
};

} // namespace Testing
