#pragma once

#include "Platform/MediaPlayers.h"

#include <QDBusConnection>
#include <QMutex>
#include <QSet>

class QDBusMessage;
class QDBusServiceWatcher;

namespace Platform {

class Clock;

/// The MPRIS players on a session bus: every "org.mpris.MediaPlayer2.*" name. Each is read
/// whole (its identity and its player state) when it appears, then followed through
/// PropertiesChanged and Seeked; it leaves when its name loses its owner. Every call to
/// the bus is asynchronous. Without a bus it logs one line and stays empty. GUI thread,
/// except players().
class MprisPlayers final : public MediaPlayers {
    Q_OBJECT

public:
    MprisPlayers(const QDBusConnection& bus, Clock& clock, QObject* parent = nullptr);
    ~MprisPlayers() override;

    QList<MediaPlayerState> players() const override;
    void send(const QString& busName, MediaCommand command) override;
    void setPosition(const QString& busName, const QString& trackId, double seconds) override;
    void seek(const QString& busName, double offsetSeconds) override;
    void setShuffle(const QString& busName, bool on) override;
    void raise(const QString& busName) override;
    void refreshPosition(const QString& busName) override;

private slots:
    // D-Bus signals can only be connected by slot name in Qt 6.4.
    void onPropertiesChanged(const QDBusMessage& message);
    void onSeeked(const QDBusMessage& message);

private:
    struct Entry {
        MediaPlayerState state;
        quint64 generation = 0;
        int waiting = 0; ///< reads of the first full read still out
        bool ready = false;
    };

    void onOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
    void listNames();
    void track(const QString& busName, const QString& owner);
    void forget(const QString& busName);
    void readAll(const QString& busName, quint64 generation, const QString& interface);
    void readPid(const QString& busName, quint64 generation);
    void readFinished(const QString& busName, quint64 generation);
    void apply(MediaPlayerState& state, const QString& property, const QVariant& value);
    void call(const QString& busName, const QString& method, const QVariantList& arguments, const QString& interface);
    // Looks the entry up again after a reply: it may be gone or replaced.
    Entry* find(const QString& busName, quint64 generation);
    Entry* find(const QString& busName);
    QList<QString> namesOwnedBy(const QString& owner) const;
    void refreshLater(const QString& busName);

    QDBusConnection m_bus;
    Clock& m_clock;
    QDBusServiceWatcher* m_watcher = nullptr;
    quint64 m_nextGeneration = 1;
    mutable QMutex m_mutex; // guards m_entries for players() from other threads
    QList<Entry> m_entries;
    QSet<QString> m_reportedStatus;
};

} // namespace Platform
