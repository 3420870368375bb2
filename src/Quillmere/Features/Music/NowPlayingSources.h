#pragma once

#include "NotchCore/MediaRecords.h"
#include "NotchCore/WebMediaSites.h"

#include <QtGlobal>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Platform {
class AudioStreams;
class MediaPlayers;
class WindowTitles;
struct MediaPlayerState;
} // namespace Platform

/// What one poll found: the candidates in the order the sources were asked, and what the
/// choice needs to know about the applications behind them.
struct NowPlayingPoll {
    std::vector<NotchCore::NowPlaying::Candidate> candidates;
    /// Identifiers of the applications that run (a remembered item stays only while its
    /// application does).
    std::set<std::string> running;
    /// The name people know each application by, where the poll learnt it.
    std::map<std::string, std::string> names;
    /// Applications whose player gives its whole state and takes commands itself.
    std::set<std::string> scripted;
};

/// Where the now-playing store finds its candidates. read() runs on the store's worker
/// thread, so an implementation reads only what any thread may read.
class NowPlayingSources {
public:
    virtual ~NowPlayingSources() = default;
    /// `uptime` is the clock's uptime when the poll began: positions are given for it.
    virtual NowPlayingPoll read(double uptime) const = 0;
    /// As read(), for a store that keeps nothing on show from earlier polls: `running` then
    /// matters to no choice and may leave out what only a costly look would find.
    virtual NowPlayingPoll readFresh(double uptime) const { return read(uptime); }
    /// As read(), when what the platform already follows answers it without asking anyone:
    /// cheap enough for the GUI thread. `kept` are the identifiers whose items the store
    /// keeps on show; the answer must say which of them run. Nothing when the poll needs a
    /// slower look.
    virtual std::optional<NowPlayingPoll> readFollowed(double uptime, const std::set<std::string>& kept) const
    {
        Q_UNUSED(uptime);
        Q_UNUSED(kept);
        return std::nullopt;
    }
};

/// The Linux sources: every MPRIS player that is not a browser gives its whole state, the
/// way a player answering status scripts does; a browser's MPRIS player gives the media
/// page it plays (read by the web-site rules when it names the page's address); a program
/// of the window-titled table that sends audio without MPRIS is read from its window title.
class SystemNowPlayingSources final : public NowPlayingSources {
public:
    /// `streams` and `titles` may be missing (no sound server, no X server): the players
    /// still count. `ownPid` is this program's process, whose sound never counts.
    SystemNowPlayingSources(const Platform::MediaPlayers& players, const Platform::AudioStreams* streams,
                            const Platform::WindowTitles* titles, qint64 ownPid,
                            NotchCore::MediaSources::ThumbnailHosts hosts = {});

    NowPlayingPoll read(double uptime) const override;
    /// Reads the window titles only when a program of the titled table sends audio.
    NowPlayingPoll readFresh(double uptime) const override;
    /// Answers unless a program of the titled table sends audio (its title is in a window)
    /// or a kept identifier is not known to run from its player or its sound (a window may
    /// still show it).
    std::optional<NowPlayingPoll> readFollowed(double uptime, const std::set<std::string>& kept) const override;

    /// The identifier the now-playing tables use for a player.
    static std::string playerId(const Platform::MediaPlayerState& player);
    /// Whether the player is a browser's (its media come from web pages).
    static bool isBrowser(const Platform::MediaPlayerState& player);
    /// The ready player that the identifier names, if any.
    static std::optional<Platform::MediaPlayerState> playerFor(const Platform::MediaPlayers& players,
                                                               const std::string& id);

private:
    enum class Windows { always, forTitles, never };
    // Nothing only when `windows` is never and a title is needed.
    std::optional<NowPlayingPoll> collect(double uptime, Windows windows) const;

    const Platform::MediaPlayers& m_players;
    const Platform::AudioStreams* m_streams;
    const Platform::WindowTitles* m_titles;
    qint64 m_ownPid;
    NotchCore::MediaSources::ThumbnailHosts m_hosts;
};
