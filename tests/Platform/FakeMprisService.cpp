/*
 * Puts a scripted media player on the session bus. The constructor attaches two adaptors that
 * carry the D-Bus interfaces and exports them at one path, then claims the bus name. Property
 * access from the bus lands in the adaptors; playback status and shuffle go through to the
 * service's public fields, which a test may also set directly. Such a direct write sends nothing,
 * so the test calls announce() when clients should hear of it.
 */
#include "FakeMprisService.h"

#include <QCoreApplication>

namespace Testing {

FakeMprisService::FakeMprisService(const QString& busName)
    : m_connectionName(QStringLiteral("fake-mpris-%1").arg(busName)),
      m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName)),
      m_busName(busName)
{
    // Parented to this object, which deletes them; ExportAdaptors below publishes exactly such
    // children.
    new FakeMprisRoot(this);
    new FakeMprisPlayer(this);
    // The object goes up before the name, so a client that sees the name appear finds the player
    // already there. The first step that fails stops the chain and leaves isRegistered() false.
    m_registered = m_connection.isConnected()
                   && m_connection.registerObject(QStringLiteral("/org/mpris/MediaPlayer2"), this,
                                                  QDBusConnection::ExportAdaptors)
                   && m_connection.registerService(busName);
}

FakeMprisService::~FakeMprisService()
{
    m_connection.unregisterService(m_busName);
    m_connection.unregisterObject(QStringLiteral("/org/mpris/MediaPlayer2"));
    QDBusConnection::disconnectFromBus(m_connectionName);
}

void FakeMprisService::announce(const QVariantMap& changed, const QStringList& invalidated)
{
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/mpris/MediaPlayer2"),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << invalidated;
    m_connection.send(signal);
}

void FakeMprisPlayer::setShuffle(bool on)
{
    // Stored before the signal goes out, so a client that reads back on hearing it gets the new
    // value.
    m_service->shuffle = on;
    m_service->announce({{QStringLiteral("Shuffle"), on}});
}

QVariantMap FakeMprisPlayer::metadata() const
{
    // The track id is wrapped as an object path, since a plain string would travel with a
    // different D-Bus type.
    return {{QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(QStringLiteral("/track/1")))},
            {QStringLiteral("xesam:title"), QStringLiteral("Fake Song")},
            {QStringLiteral("xesam:artist"), QStringList{QStringLiteral("Fake Band")}}};
}

} // namespace Testing
