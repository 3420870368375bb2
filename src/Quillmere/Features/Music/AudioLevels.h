#pragma once

#include "NotchCore/AudioBands.h"
#include "NotchCore/MediaRecords.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class MusicController;
class Prefs;
class QQmlEngine;
class QJSEngine;

namespace Platform {
class AudioStreams;
class AudioTaps;
class MediaPlayers;
class ProcessTap;
} // namespace Platform

/// The live audio levels of the playing application, six bands from 0 to 1. Taps the
/// application while music plays, the reactive-bars setting is on and the player's process is
/// known; otherwise the levels are zero and not live, and the bars use their own animation.
/// A tap that fails or whose sound goes away is not tried again until playback starts anew,
/// the track changes or the player does. GUI thread only.
class AudioLevels final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QList<float> levels READ levels NOTIFY levelsChanged)
    Q_PROPERTY(bool live READ live NOTIFY liveChanged)

public:
    static constexpr int kBands = 6;
    using Source = NotchCore::NowPlaying::Source;
    /// The process of a running application with that now-playing identifier; nothing when none runs.
    using ProcessOf = std::function<std::optional<qint64>(const std::string& id)>;

    struct Collaborators {
        const MusicController* music = nullptr;
        const Prefs& prefs;
        Platform::AudioTaps& taps;
        ProcessOf processOf;
    };

    /// Levels that never move (views and tests that only need the object).
    /// QML would make its own default-constructed one in place of the engine's; hence no default.
    explicit AudioLevels(QObject* parent);
    AudioLevels(const Collaborators& collaborators, QObject* parent = nullptr);
    ~AudioLevels() override;
    /// The QML singleton: the engine's AudioLevels (see Platform::QmlInstances).
    static AudioLevels* create(QQmlEngine* engine, QJSEngine*);

    /// Follows the music store and the setting. Called once at launch.
    void start();

    /// What the music store shows now; decides whether a tap runs and on which process.
    void update(bool playing, const std::optional<Source>& source, const QString& track = {});
    /// One array of raw levels from the running tap, smoothed into `levels`.
    void receive(const NotchCore::BandLevels& received);

    QList<float> levels() const { return m_levels; }
    bool live() const { return m_live; }
    /// The process being followed (tapped, or waiting for the next play after a failure).
    std::optional<qint64> wantedPid() const { return m_wantedPid; }
    bool tapping() const { return m_tap != nullptr; }

    /// The process of the application with that identifier: its media player's, else the
    /// process of a playback stream of that application.
    static std::optional<qint64> processOf(const Platform::MediaPlayers* players, const Platform::AudioStreams* streams,
                                           const std::string& id);

signals:
    void levelsChanged();
    void liveChanged();

private:
    void decide();
    void stopTap();
    void tapEnded(const QString& why);
    void setLive(bool live);

    std::optional<Collaborators> m_with;
    QList<float> m_levels;
    bool m_live = false;
    std::unique_ptr<Platform::ProcessTap> m_tap;
    std::optional<qint64> m_wantedPid;
    // The tap of m_wantedPid failed or lost its sound; it waits for a new play or track.
    bool m_waiting = false;
    bool m_playing = false;
    std::optional<Source> m_source;
    QString m_track;
};
