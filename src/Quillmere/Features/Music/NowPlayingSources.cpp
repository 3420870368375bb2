/*
 * Builds one poll's list of candidate media items from three places: players that report their
 * whole state, browser players, and programs that only send audio. The public reads share one
 * collecting pass and differ in when it may read window titles: at once, when a title is needed,
 * or not at all. The pass first sorts the players into groups, then adds candidates group by
 * group. A set of identifiers already taken keeps a later source from repeating an application
 * that an earlier one covered.
 */
#include "Features/Music/NowPlayingSources.h"

#include "NotchCore/MediaSources.h"
#include "Platform/AudioStreams.h"
#include "Platform/MediaApps.h"
#include "Platform/MediaPlayers.h"
#include "Platform/WindowTitles.h"

#include <QSet>

#include <algorithm>

using NotchCore::MediaItem;
using NotchCore::MediaKind;
using NotchCore::NowPlaying::Candidate;
namespace Sources = NotchCore::MediaSources;

namespace {

std::string utf8(const QString& text)
{
    return text.toStdString();
}

// An empty or invalid URL becomes no address instead of an empty string, so callers test only the
// optional. Full encoding keeps the result plain ASCII; a space, for one, becomes %20.
std::optional<std::string> address(const QUrl& url)
{
    if (url.isEmpty() || !url.isValid())
        return std::nullopt;
    return utf8(url.toString(QUrl::FullyEncoded));
}

// The name people know a player by: the table's, else the player's own.
std::string displayName(const std::string& id, const Platform::MediaPlayerState& player)
{
    if (const auto row = NotchCore::NowPlaying::sourceRow(id))
        return std::string(row->name);
    if (const auto row = Sources::titledPlayer(id))
        return std::string(row->name);
    return utf8(player.identity);
}

// A player that gives its whole state: what it plays, as a status script would answer.
std::optional<Candidate> wholeState(const std::string& id, const Platform::MediaPlayerState& player, double uptime)
{
    // Only a stopped player gives no candidate; a paused one gives an item with playing false.
    if (player.status == Platform::PlaybackStatus::stopped)
        return std::nullopt;
    MediaItem item;
    item.bundleID = id;
    item.title = utf8(player.track.title);
    item.artist = utf8(player.track.artists.join(QStringLiteral(", ")));
    item.album = utf8(player.track.album);
    item.duration = player.track.length;
    // Worked out for the uptime at which the poll began, so all positions of one poll refer to the
    // same instant.
    item.position = player.positionAt(uptime);
    item.playing = player.status == Platform::PlaybackStatus::playing;
    // Video players keep their kind from the titled table; every other player plays music.
    const auto titled = Sources::titledPlayer(id);
    item.kind = titled ? titled->kind : MediaKind::music;
    item.artURL = address(player.track.artUrl);
    // A player that does not report shuffle counts as not shuffling.
    return Candidate{std::move(item), player.shuffle.value_or(false)};
}

// A browser's player: its media page by the web-site rules when it names the page, else
// the page's own title and artist.
std::optional<MediaItem> browserPage(const std::string& id, const Platform::MediaPlayerState& player,
                                     const Sources::ThumbnailHosts& hosts)
{
    const bool playing = player.status == Platform::PlaybackStatus::playing;
    // A local file is not a web page, so it skips the site rules and is described by its title
    // below. For a web address the answer of the rules is final: the title is no fallback for it.
    if (const auto page = address(player.track.url); page && !player.track.url.isLocalFile())
        return Sources::browserItem({Sources::Tab{*page, utf8(player.track.title)}}, id, playing, hosts);
    if (player.track.title.isEmpty())
        return std::nullopt;
    MediaItem item;
    item.bundleID = id;
    item.title = utf8(player.track.title);
    // With no artist given, the browser's display name fills the line.
    item.artist = player.track.artists.isEmpty() ? displayName(id, player)
                                                 : utf8(player.track.artists.join(QStringLiteral(", ")));
    item.album = utf8(player.track.album);
    item.duration = player.track.length;
    item.playing = playing;
    item.kind = MediaKind::video;
    item.artURL = address(player.track.artUrl);
    return item;
}

} // namespace

SystemNowPlayingSources::SystemNowPlayingSources(const Platform::MediaPlayers& players,
                                                 const Platform::AudioStreams* streams,
                                                 const Platform::WindowTitles* titles, qint64 ownPid,
                                                 Sources::ThumbnailHosts hosts)
    : m_players(players), m_streams(streams), m_titles(titles), m_ownPid(ownPid), m_hosts(std::move(hosts))
{
}

std::string SystemNowPlayingSources::playerId(const Platform::MediaPlayerState& player)
{
    return utf8(Platform::MediaApps::playerId(player.busName, player.desktopEntry));
}

bool SystemNowPlayingSources::isBrowser(const Platform::MediaPlayerState& player)
{
    const auto app = Platform::MediaApps::forPlayer(player.busName, player.desktopEntry);
    return app && app->browser;
}

// The first match in the bus list wins, and the caller gets its own copy of the state. The
// collecting pass also takes the first whole-state player of an identifier, so both settle on the
// same one of two instances.
std::optional<Platform::MediaPlayerState> SystemNowPlayingSources::playerFor(const Platform::MediaPlayers& players,
                                                                             const std::string& id)
{
    for (const Platform::MediaPlayerState& player : players.players()) {
        if (playerId(player) == id)
            return player;
    }
    return std::nullopt;
}

NowPlayingPoll SystemNowPlayingSources::read(double uptime) const
{
    // The collecting pass returns nothing only under Windows::never, so this dereference has a
    // poll to read.
    return *collect(uptime, Windows::always);
}

NowPlayingPoll SystemNowPlayingSources::readFresh(double uptime) const
{
    return *collect(uptime, Windows::forTitles);
}

std::optional<NowPlayingPoll> SystemNowPlayingSources::readFollowed(double uptime,
                                                                    const std::set<std::string>& kept) const
{
    std::optional<NowPlayingPoll> poll = collect(uptime, Windows::never);
    // A kept identifier missing from `running` may still have a window, which only the slower read
    // can tell. Without a window reader no read could learn more, so the poll stands as it is.
    if (poll && m_titles) {
        for (const std::string& id : kept) {
            if (!poll->running.contains(id))
                return std::nullopt;
        }
    }
    return poll;
}

std::optional<NowPlayingPoll> SystemNowPlayingSources::collect(double uptime, Windows readWindows) const
{
    NowPlayingPoll poll;
    // The list must outlive the two vectors below, which hold pointers into it.
    const QList<Platform::MediaPlayerState> players = m_players.players();

    // Players that give their whole state, the table's first (in its order), then the others
    // in the order they appeared. Our own process is never one of them.
    std::vector<std::pair<std::string, const Platform::MediaPlayerState*>> whole;
    std::vector<std::pair<std::string, const Platform::MediaPlayerState*>> browsers;
    QSet<qint64> playerPids;
    for (const Platform::MediaPlayerState& player : players) {
        const std::string id = playerId(player);
        // An own pid of 0 means unknown and switches the test off; otherwise it would match every
        // player whose pid is also 0.
        if (id.empty() || (m_ownPid != 0 && player.pid == m_ownPid))
            continue;
        poll.running.insert(id);
        poll.names.emplace(id, displayName(id, player));
        // An unknown pid is kept out, or any stream without a pid would look as if it belonged to
        // a player.
        if (player.pid != 0)
            playerPids.insert(player.pid);
        if (isBrowser(player)) {
            browsers.emplace_back(id, &player);
        } else {
            // Entered whatever the playback status, so a stopped player still keeps its
            // application out of the audio-stream candidates.
            poll.scripted.insert(id);
            whole.emplace_back(id, &player);
        }
    }
    // An identifier outside the table gets the end position, the number of rows, and so sorts
    // behind every listed one. Such players tie, and the stable sort leaves them in bus order.
    const auto tableRank = [](const std::string& id) {
        const auto& rows = NotchCore::NowPlaying::kSources;
        const auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& row) { return row.bundleID == id; });
        return static_cast<std::size_t>(it - rows.begin());
    };
    std::stable_sort(whole.begin(), whole.end(),
                     [&](const auto& a, const auto& b) { return tableRank(a.first) < tableRank(b.first); });
    std::set<std::string> taken;
    for (const auto& [id, player] : whole) {
        // The identifier is taken before the state is looked at, so two players with one
        // identifier give at most one candidate.
        if (!taken.insert(id).second)
            continue;
        if (auto candidate = wholeState(id, *player, uptime))
            poll.candidates.push_back(std::move(*candidate));
    }

    // Browsers count while they play; a paused page stays on show through what the store
    // remembers of it.
    for (const auto& [id, player] : browsers) {
        // The order of the tests matters: a paused browser player must not take the identifier, or
        // a second, playing one with the same identifier would be skipped.
        if (player->status != Platform::PlaybackStatus::playing || !taken.insert(id).second)
            continue;
        if (auto item = browserPage(id, *player, m_hosts))
            poll.candidates.push_back(Candidate{std::move(*item), false});
    }

    // Programs of the titled table that send audio without a player on the bus. Reading
    // the windows costs round trips to the X server, so it waits until it is needed.
    std::optional<QList<Platform::TopWindow>> windows;
    // Reads at most once per poll. The list is set even without a window reader, so after a call
    // it can be dereferenced and is merely empty.
    const auto readTitles = [&] {
        if (windows)
            return;
        windows.emplace();
        if (m_titles)
            *windows = m_titles->windows();
        for (const Platform::TopWindow& window : *windows) {
            for (const QString& program : {window.instance, window.className}) {
                if (const auto app = Platform::MediaApps::forProgram(program))
                    poll.running.insert(utf8(app->id));
            }
        }
    };
    // Done before the sound server is considered, so programs that only show a window count as
    // running even with no streams to read.
    if (readWindows == Windows::always)
        readTitles();
    if (!m_streams)
        return poll;
    const QList<Platform::AudioStream> streams = m_streams->streams();
    std::map<std::string, QSet<qint64>> sending; // by identifier, the processes of its streams
    for (const Platform::AudioStream& stream : streams) {
        const qint64 pid = stream.appPid != 0 ? stream.appPid : stream.pid;
        if (m_ownPid != 0 && (pid == m_ownPid || stream.pid == m_ownPid))
            continue;
        auto app = Platform::MediaApps::forProgram(stream.program);
        // The binary's name is tried only when the program's name is not known.
        if (!app)
            app = Platform::MediaApps::forProgram(stream.binary);
        if (!app)
            continue;
        const std::string id = utf8(app->id);
        // Marked before the filters below, so a program whose stream is corked still counts as
        // running.
        poll.running.insert(id);
        // What passes is audible, has no player of its own and has a row in the titled table. The
        // last test is what lets the row be dereferenced further down.
        if (stream.corked || playerPids.contains(pid) || taken.contains(id) || poll.scripted.contains(id)
            || NotchCore::NowPlaying::isScriptableID(id) || !Sources::titledPlayer(id))
            continue;
        // Both processes are kept, since the window may belong to either one.
        sending[id].insert(pid);
        if (stream.pid != 0)
            sending[id].insert(stream.pid);
    }
    if (!sending.empty()) {
        // A title is needed but may not be read here, so the whole poll is given up for a slower
        // one. With no window reader the poll goes on and the item simply gets no title.
        if (readWindows == Windows::never && m_titles)
            return std::nullopt;
        readTitles();
    }
    // The map gives one candidate per program however many streams it has, ordered by identifier
    // and not by stream.
    for (const auto& [id, pids] : sending) {
        std::optional<std::string> title;
        if (const auto shown = Platform::WindowTitles::mainTitle(*windows, pids))
            title = utf8(*shown);
        MediaItem item = Sources::titledItem(id, title, std::nullopt, true);
        poll.names.emplace(id, std::string(Sources::titledPlayer(id)->name));
        poll.candidates.push_back(Candidate{std::move(item), false});
    }
    return poll;
}
