#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <optional>

namespace Platform {

/// What a media player says it is doing.
enum class PlaybackStatus {
    stopped,
    paused,
    playing,
};

/// "Playing", "Paused", "Stopped" as media players write them; anything else is refused.
std::optional<PlaybackStatus> playbackStatusFromString(const QString& text);
QString toString(PlaybackStatus status);

/// The track a media player reports; every field is empty when the player does not give it.
struct MediaTrack {
    QString trackId; ///< the player's object path for the track
    QString title;
    QStringList artists;
    QString album;
    double length = 0; ///< seconds; 0 when unknown
    QUrl artUrl;
    QUrl url; ///< what is playing: a file or, for a browser, the page when it says

    /// Reads the player's metadata map. Values of the wrong type are left out.
    static MediaTrack fromMetadata(const QVariantMap& metadata);
    bool operator==(const MediaTrack&) const = default;
};

/// One media player as last read. Players tell jumps of the position (and their status)
/// but not its steady advance, so the position is kept with the moment it was read.
struct MediaPlayerState {
    QString busName; ///< "org.mpris.MediaPlayer2.<name>"
    QString owner; ///< the bus connection that owns the name
    qint64 pid = 0; ///< process of that connection; 0 when the bus does not say
    QString identity; ///< the player's own name for itself ("mpv", "Spotify")
    QString desktopEntry; ///< its desktop entry id without ".desktop"; may be empty
    PlaybackStatus status = PlaybackStatus::stopped;
    MediaTrack track;
    double position = 0; ///< seconds, as read at `positionUptime`
    double positionUptime = 0; ///< Clock::uptime() when `position` was read
    double rate = 1;
    std::optional<bool> shuffle; ///< absent when the player offers none
    bool canControl = false;
    bool canRaise = false; ///< it can bring its own window forward
    bool canPlay = false;
    bool canPause = false;
    bool canGoNext = false;
    bool canGoPrevious = false;
    bool canSeek = false;

    /// The position at `uptime`: advancing at `rate` while playing, never below 0 nor,
    /// when the length is known, past it.
    double positionAt(double uptime) const;
};

/// The transport commands every media player takes.
enum class MediaCommand {
    playPause,
    play,
    pause,
    next,
    previous,
};

/// The media players of the session. Players join after their first full read and leave
/// when their bus name goes. Commands are sent without waiting: a failure is logged and
/// the next change the player reports shows what it really did. GUI thread, except
/// players(), which any thread may call.
class MediaPlayers : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// Every ready player, in the order they appeared; a player that publishes several
    /// names is listed once, under the first.
    virtual QList<MediaPlayerState> players() const = 0;
    /// The ready player of that bus name.
    std::optional<MediaPlayerState> player(const QString& busName) const;

    virtual void send(const QString& busName, MediaCommand command) = 0;
    /// Moves to `seconds` within the track `trackId` (the player ignores a stale id).
    virtual void setPosition(const QString& busName, const QString& trackId, double seconds) = 0;
    /// Moves by `offsetSeconds`, backwards when negative.
    virtual void seek(const QString& busName, double offsetSeconds) = 0;
    virtual void setShuffle(const QString& busName, bool on) = 0;
    /// Asks the player to bring its window forward.
    virtual void raise(const QString& busName) = 0;
    /// Reads the position again; playerChanged follows when it arrives.
    virtual void refreshPosition(const QString& busName) = 0;

signals:
    void playerAdded(const QString& busName);
    void playerChanged(const QString& busName);
    void playerRemoved(const QString& busName);
};

} // namespace Platform
