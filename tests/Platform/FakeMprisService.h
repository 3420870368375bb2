#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QVariantMap>

namespace Testing {

/// A media player of our own on the session bus, on a connection of its own, for what a
/// real player cannot show (mpv's plugin reports shuffle as always on). It tells changes
/// only when the test says so, as a player would.
class FakeMprisService : public QObject {
    Q_OBJECT

public:
    explicit FakeMprisService(const QString& busName);
    ~FakeMprisService() override;

    bool isRegistered() const { return m_registered; }
    /// Publishes one more name for the same player.
    bool addName(const QString& busName) { return m_connection.registerService(busName); }

    QString status = QStringLiteral("Paused");
    bool shuffle = false;
    QStringList calls;

    /// Sends PropertiesChanged for the player interface.
    void announce(const QVariantMap& changed, const QStringList& invalidated = {});

private:
    QString m_connectionName;
    QDBusConnection m_connection;
    bool m_registered = false;
    QString m_busName;
};

class FakeMprisRoot : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(bool CanQuit READ no)
    Q_PROPERTY(bool CanRaise READ no)

public:
    explicit FakeMprisRoot(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    QString identity() const { return QStringLiteral("Fake Player"); }
    bool no() const { return false; }
};

class FakeMprisPlayer : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(bool Shuffle READ shuffle WRITE setShuffle)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double Rate READ rate)
    Q_PROPERTY(bool CanControl READ yes)

public:
    explicit FakeMprisPlayer(FakeMprisService* service) : QDBusAbstractAdaptor(service), m_service(service) {}
    QString playbackStatus() const { return m_service->status; }
    bool shuffle() const { return m_service->shuffle; }
    void setShuffle(bool on);
    QVariantMap metadata() const;
    qlonglong position() const { return 3'000'000; }
    double rate() const { return 1; }
    bool yes() const { return true; }

public slots:
    void PlayPause() { m_service->calls.append(QStringLiteral("PlayPause")); }

private:
    FakeMprisService* m_service;
};

} // namespace Testing
