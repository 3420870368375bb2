/*
 * Decides on each poll which player's item to show, and keeps a position that runs on between
 * updates. Chooser::apply() notes what was reported, adds paused copies of players that went
 * quiet, stamps the playing tracks, and lets chooseWinner() pick from the combined list. The play
 * times, remembered items and artwork key persist between calls and steer later polls.
 * PositionClock is independent of this and derives the position from a base value and its time.
 */
#include "NotchCore/NowPlayingChoice.h"

#include "NotchCore/UnicodeText.h"

#include <algorithm>
#include <set>

namespace NotchCore::NowPlaying {

std::string trackKey(const MediaItem& item)
{
    return item.bundleID + "|" + item.title;
}

std::string artworkKey(const MediaItem& item)
{
    return item.bundleID + "|" + item.title + "|" + item.album;
}

std::string sourceName(const MediaItem& winner, const std::optional<std::string>& appName)
{
    if (const auto row = sourceRow(winner.bundleID))
        return std::string(row->name);
    if (appName)
        return detail::replacedAll(*appName, ".app", "");
    return winner.artist;
}

std::optional<std::size_t> chooseWinner(const std::vector<Candidate>& candidates, const std::optional<Source>& current,
                                        const std::map<std::string, Seconds>& lastPlayed)
{
    std::optional<std::size_t> firstPlaying;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (!candidates[i].item.playing)
            continue;
        if (current && candidates[i].item.bundleID == current->bundleID)
            return i;
        // The first playing candidate is only noted, because the current player may still come
        // later in the list.
        if (!firstPlaying)
            firstPlaying = i;
    }
    if (firstPlaying)
        return firstPlaying;

    std::optional<std::size_t> best;
    std::optional<Seconds> bestTime; // nothing: never seen playing
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const auto found = lastPlayed.find(trackKey(candidates[i].item));
        const std::optional<Seconds> time =
            found == lastPlayed.end() ? std::nullopt : std::optional<Seconds>(found->second);
        // A candidate without a time wins only while there is no best yet, and the strict
        // comparison keeps the earlier of two equal times. For times none, 5, 5 the second
        // candidate wins.
        if (!best || (time && (!bestTime || *time > *bestTime))) {
            best = i;
            bestTime = time;
        }
    }
    return best;
}

std::optional<Chooser::Outcome> Chooser::apply(std::vector<Candidate> candidates, const std::optional<Source>& current,
                                               Seconds now, const Environment& environment)
{
    const auto scripted = [&](std::string_view bundleID) {
        return environment.isScripted ? environment.isScripted(bundleID) : isScriptableID(bundleID);
    };
    std::set<std::string> reported;
    for (const Candidate& candidate : candidates) {
        reported.insert(candidate.item.bundleID);
        // The time is renewed even when the item is reported paused, so kRememberFor counts from
        // the last report.
        if (!scripted(candidate.item.bundleID))
            m_remembered[candidate.item.bundleID] = Seen{candidate.item, now};
    }

    for (auto it = m_remembered.begin(); it != m_remembered.end();) {
        if (reported.contains(it->first)) {
            ++it;
            continue;
        }
        // Showing the copy does not renew its time, so it expires however often it is polled.
        // Without isRunning the entry is dropped at once.
        if (now - it->second.at <= kRememberFor && environment.isRunning && environment.isRunning(it->first)) {
            MediaItem paused = it->second.item;
            paused.playing = false;
            // Appended behind the reported candidates, so those win ties in chooseWinner().
            candidates.push_back(Candidate{std::move(paused), false});
            ++it;
        } else {
            it = m_remembered.erase(it);
        }
    }

    for (const Candidate& candidate : candidates) {
        if (candidate.item.playing)
            m_lastPlayed[trackKey(candidate.item)] = now;
    }

    const auto index = chooseWinner(candidates, current, m_lastPlayed);
    if (!index)
        return std::nullopt;

    Outcome outcome;
    outcome.winner = candidates[*index];
    const MediaItem& item = outcome.winner.item;
    const auto appName = environment.appName ? environment.appName(item.bundleID) : std::nullopt;
    outcome.source = Source{item.bundleID, sourceName(item, appName)};
    // A key contains "|" and so never equals the cleared one, which makes the comparison below
    // request artwork after any change of source.
    if (!current || *current != outcome.source)
        m_artworkKey.clear();
    outcome.publishShuffle = item.kind == MediaKind::music && scripted(outcome.source.bundleID);
    std::string key = NowPlaying::artworkKey(item);
    if (key != m_artworkKey) {
        m_artworkKey = key;
        outcome.loadArtwork = std::move(key);
    }
    return outcome;
}

double PositionClock::position(bool playing, double duration, Seconds now) const
{
    if (!playing)
        return basePosition;
    // From base 42 at time 100 with duration 214, time 110 gives 52, and time 300 would give 242
    // but is capped at 214.
    return std::min(basePosition + (now - baseDate).count(), duration);
}

void PositionClock::rebase(double position, Seconds now)
{
    basePosition = position;
    baseDate = now;
}

void PositionClock::switchPlaying(bool wasPlaying, double duration, Seconds now)
{
    // This needs the state before the switch. Pausing 10 s after base 42 stores 52; passing the
    // new state would store 42 and lose those seconds.
    rebase(position(wasPlaying, duration, now), now);
}

void PositionClock::loopDemo(bool playing, double duration, Seconds now)
{
    // A zero duration meets this from position 0 on, so each such tick restarts at 0.
    if (position(playing, duration, now) >= duration)
        rebase(0, now);
}

DemoTrack demoTrack(MediaKind kind)
{
    switch (kind) {
    case MediaKind::music: return {"Midnight Drive", "Quillmere Sessions", "Playground", 214};
    case MediaKind::video: return {"How the notch works", "YouTube", "", 0};
    case MediaKind::movie: return {"The Long Night", "Netflix", "", 0};
    }
    return {};
}

} // namespace NotchCore::NowPlaying
