#pragma once

#include "Features/Music/MediaKind.h"
#include "Features/Music/NowPlayingSources.h"
#include "NotchCore/NowPlayingChoice.h"
#include "Platform/Clock.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <set>
#include <string>

class QQmlEngine;
class QJSEngine;
class QThread;

namespace Platform {
class AudioStreams;
class DesktopEntries;
class MediaPlayers;
class SettingsApp;
class WebClient;
} // namespace Platform

class ArtworkSearch;

/// The now-playing store. Once a second, while there may be something to find, it reads the
/// players (on a worker thread when that asks the X server for window titles), chooses the
/// item to show and publishes it; it also carries the transport commands. With no sources
/// it shows only the demo track. The Shell makes one and gives it to the views as the QML
/// singleton MusicController.
class MusicController final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(QImage artwork READ artwork NOTIFY artworkChanged)
    Q_PROPERTY(QColor tint READ tint NOTIFY tintChanged)
    Q_PROPERTY(QColor cardTint READ cardTint NOTIFY tintChanged)
    Q_PROPERTY(QString kindName READ kindName NOTIFY kindChanged)
    Q_PROPERTY(QString title READ title NOTIFY trackChanged)
    Q_PROPERTY(QString artist READ artist NOTIFY trackChanged)
    Q_PROPERTY(QString album READ album NOTIFY trackChanged)
    Q_PROPERTY(double duration READ duration NOTIFY trackChanged)
    Q_PROPERTY(bool live READ live NOTIFY trackChanged)
    Q_PROPERTY(QString sourceName READ sourceName NOTIFY sourceChanged)
    Q_PROPERTY(bool hasTrack READ hasTrack NOTIFY trackChanged)
    Q_PROPERTY(bool canSeek READ canSeek NOTIFY trackChanged)
    Q_PROPERTY(bool canShuffle READ canShuffle NOTIFY sourceChanged)
    Q_PROPERTY(bool shuffling READ shuffling NOTIFY shufflingChanged)
    Q_PROPERTY(bool demo READ isDemo NOTIFY sourceChanged)
    Q_PROPERTY(QImage appIconImage READ appIconImage NOTIFY sourceChanged)
    Q_PROPERTY(bool hasAppIcon READ hasAppIcon NOTIFY sourceChanged)
    Q_PROPERTY(bool hasArtwork READ hasArtwork NOTIFY artworkChanged)
    Q_PROPERTY(bool mockEnabled READ mockEnabled WRITE setMockEnabled NOTIFY mockEnabledChanged)

public:
    using Source = NotchCore::NowPlaying::Source;

    /// How often the players are read.
    static constexpr double kPollSeconds = 1;
    /// How soon after a command the players are read again, to catch up with the player.
    static constexpr double kCommandRepollSeconds = 0.3;

    /// Where the store reads players and sends commands. Any may be missing: without
    /// sources nothing but the demo track is shown; without players no command is sent.
    struct Wires {
        const NowPlayingSources* sources = nullptr;
        Platform::MediaPlayers* players = nullptr;
        /// Players' icons, by their desktop entries.
        const Platform::DesktopEntries* entries = nullptr;
        /// Opens the sound output settings.
        Platform::SettingsApp* settings = nullptr;
        /// Downloads artwork; without it only a player's local artwork file is shown.
        Platform::WebClient* web = nullptr;
        /// Finds artwork for items that bring no address of their own.
        ArtworkSearch* artworkSearch = nullptr;
        /// The sound server the sources follow. With `players`, its news wakes a store
        /// that stopped polling because nothing was there to find.
        Platform::AudioStreams* streams = nullptr;
    };

    /// `clock` drives the poll and stamps where playback stands.
    explicit MusicController(Platform::Clock& clock, QObject* parent = nullptr);
    MusicController(Platform::Clock& clock, Wires wires, QObject* parent = nullptr);
    ~MusicController() override;
    /// The QML singleton: the engine's MusicController (see Platform::QmlInstances).
    static MusicController* create(QQmlEngine* engine, QJSEngine*);

    /// The player of the shown item; nothing while nothing is shown.
    const std::optional<Source>& source() const { return m_source; }
    QString sourceName() const;
    bool isPlaying() const { return m_isPlaying; }
    MediaKind kind() const { return m_kind; }
    /// Null when the current item has no artwork.
    QImage artwork() const { return m_artwork; }
    /// The bright accent of the artwork (level bars, controls); grey without artwork.
    QColor tint() const { return m_tint; }
    /// The darker card colour of the artwork (the lyrics card); dark grey without artwork.
    QColor cardTint() const { return m_cardTint; }
    /// "music", "video" or "movie".
    QString kindName() const { return toString(m_kind); }
    QString title() const { return m_title; }
    QString artist() const { return m_artist; }
    QString album() const { return m_album; }
    double duration() const { return m_duration; }
    bool live() const { return m_live; }
    bool shuffling() const { return m_shuffling; }
    double basePosition() const { return m_clockState.basePosition; }
    /// Where playback stands now: running on from the last reading while playing, never past
    /// the end (0 while playing an item without a length).
    Q_INVOKABLE double position() const;
    /// A source with a title is shown.
    bool hasTrack() const { return m_source && !m_title.isEmpty(); }
    /// The shown player is one whose own state is read (it takes commands itself).
    bool scriptable() const;
    bool canSeek() const;
    bool canShuffle() const;

    /// The demo track: on fills a playing item of `mockKind`, off clears the now-playing state.
    bool mockEnabled() const { return m_mockEnabled; }
    void setMockEnabled(bool on);
    MediaKind mockKind() const { return m_mockKind; }
    /// Refills the demo item when the demo is on.
    void setMockKind(MediaKind kind);

    /// Shows a playing music item of the demo's player that nothing replaces while the store
    /// has no sources and no demo (the pictures of the pages): `position` seconds in, now.
    void showSample(const QString& title, const QString& artist, const QString& album, double duration, double position,
                    const QImage& artwork);

    Q_INVOKABLE void playPause();
    Q_INVOKABLE void next();
    Q_INVOKABLE void previous();
    Q_INVOKABLE void seek(double seconds);
    Q_INVOKABLE void toggleShuffle();
    /// Brings the shown player's window forward, when it can do that.
    Q_INVOKABLE void openApp();
    /// The shown player's icon; null for the demo, with nothing shown or no icon installed.
    QIcon appIcon() const;
    /// Opens the desktop's sound output settings.
    Q_INVOKABLE void openOutputPicker();
    /// The shown item is the demo track.
    bool isDemo() const { return m_source && m_source->isDemo(); }
    /// appIcon() as a 64-pixel image for the views; null without an icon.
    QImage appIconImage() const;
    bool hasAppIcon() const { return !appIcon().isNull(); }
    bool hasArtwork() const { return !m_artwork.isNull(); }
    /// "m:ss" below an hour, else "h:mm:ss", from the seconds rounded up; negative as 0.
    Q_INVOKABLE static QString clockText(double seconds);

    /// Shows `image` as the artwork (null for none) and derives both accent colours from it.
    void setArtwork(const QImage& image);

    /// A media key was pressed somewhere in the session. The desktop hands it to a player
    /// itself (the key is watched, never grabbed), so the players are read again soon.
    void mediaKeyPressed();

    /// One poll tick (the timer's; public for tests and for a caller that wants news now).
    void poll();
    /// Whether a poll's worker is out.
    bool polling() const { return m_polling; }

signals:
    void isPlayingChanged();
    void kindChanged();
    void artworkChanged();
    void tintChanged();
    void trackChanged();
    void sourceChanged();
    void shufflingChanged();
    void mockEnabledChanged();
    void mockKindChanged();
    /// A poll's result was applied (or dropped while the demo runs).
    void polled();

private:
    enum class Transport { playPause, next, previous };

    // `followed`: the poll was answered from what the platform follows, and `news` is the
    // count of changes it had heard of when the poll began.
    void apply(const NowPlayingPoll& poll, const std::optional<Source>& current, double uptime, bool followed,
               quint64 news);
    void applyMock();
    void tickMock();
    void updatePollTimer();
    // The players and the sound server said something: polls resume on their old beat.
    void wake();
    void clear();
    void transport(Transport command);
    void setSource(const std::optional<Source>& source);
    void setPlaying(bool playing);
    void setKind(MediaKind kind);
    void setShuffling(bool on);
    void loadArtwork(const NotchCore::MediaItem& item);
    void fetchArtwork(const QUrl& url, const std::string& key, bool allowFile);
    void setTrack(const QString& title, const QString& artist, const QString& album, double duration, bool live);
    NotchCore::NowPlaying::Seconds now() const;
    // The context of the players' thread, made with it on first use.
    QObject* workerContext();

    Platform::Clock& m_clock;
    Wires m_wires;
    QThread* m_worker = nullptr;
    QObject* m_workerContext = nullptr;
    Platform::TimerHandle m_pollTimer;
    NotchCore::NowPlaying::Chooser m_chooser;
    NotchCore::NowPlaying::PositionClock m_clockState;
    std::set<std::string> m_scripted; // of the last poll
    bool m_polling = false;
    // Polls stop while nothing is there to find and every change would be heard of.
    bool m_asleep = false;
    double m_pollPhase = 0; // the uptime the ticks count from
    quint64 m_news = 0; // changes heard of from the players and the sound server

    std::optional<Source> m_source;
    bool m_isPlaying = false;
    MediaKind m_kind = MediaKind::music;
    QImage m_artwork;
    QColor m_tint = QColor::fromRgbF(0.62f, 0.62f, 0.62f);
    QColor m_cardTint = QColor::fromRgbF(0.22f, 0.22f, 0.22f);
    QString m_title;
    QString m_artist;
    QString m_album;
    double m_duration = 0;
    bool m_live = false;
    bool m_shuffling = false;
    bool m_mockEnabled = false;
    MediaKind m_mockKind = MediaKind::music;
};
