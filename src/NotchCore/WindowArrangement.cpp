/*
 * Turns the window system's front-to-back list into a short list of windows that can be moved, and
 * plans how a preset moves them and how they are put back. list() filters the entries and pairs
 * each survivor with a window of its process, using dist() when numbers do not match. apply()
 * takes such a list, remembers the frames from before and returns a plan; dismantle() turns those
 * remembered frames into the reverse plan. Neither moves a window itself: the caller carries out
 * the plan.
 */
#include "NotchCore/WindowArrangement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace NotchCore {

namespace WindowArrangement {

double dist(const std::optional<Rect>& frame, const Rect& bounds)
{
    // An unreadable frame must lose to every readable one in the nearest-frame search of list(),
    // and must also fail its distance test.
    if (!frame)
        return std::numeric_limits<double>::max();
    // The four differences add up: a frame 10 to the right, 5 lower and 20 wider than the bounds
    // is 35 away.
    return std::fabs(frame->minX() - bounds.minX()) + std::fabs(frame->minY() - bounds.minY())
        + std::fabs(frame->standardized().width - bounds.standardized().width)
        + std::fabs(frame->standardized().height - bounds.standardized().height);
}

std::vector<ListedWindow> list(const std::vector<WindowListEntry>& entries, std::int64_t ownPid,
                               const Rect& screenFrame,
                               const std::function<std::vector<ProcessWindow>(std::int64_t)>& windowsOf)
{
    std::vector<ListedWindow> listed;
    std::map<std::int64_t, std::vector<ProcessWindow>> cache;
    for (const WindowListEntry& entry : entries) {
        if (listed.size() >= kMaxWindows)
            break;
        if (entry.layer != 0 || !entry.pid || *entry.pid == ownPid || !entry.number || !entry.bounds)
            continue;
        // A window without an alpha value counts as visible. The negated form also skips NaN, as
        // do the size tests below.
        if (entry.alpha && !(*entry.alpha > 0))
            continue;
        const Rect bounds{entry.bounds->x.value_or(0), entry.bounds->y.value_or(0), entry.bounds->width.value_or(0),
                          entry.bounds->height.value_or(0)};
        if (!(bounds.width > kMinWidth) || !(bounds.height > kMinHeight))
            continue;
        // The centre decides, so a window that straddles two screens is listed for one of them.
        if (!screenFrame.contains(Point{bounds.x + bounds.width / 2, bounds.y + bounds.height / 2}))
            continue;
        auto cached = cache.find(*entry.pid);
        // An empty answer is cached too, so a process without windows is not asked again for its
        // next entry.
        if (cached == cache.end())
            cached = cache.emplace(*entry.pid, windowsOf ? windowsOf(*entry.pid) : std::vector<ProcessWindow>{}).first;
        const auto& windows = cached->second;
        if (windows.empty())
            continue;
        auto match = std::find_if(windows.begin(), windows.end(),
                                  [&](const ProcessWindow& w) { return w.number == entry.number; });
        // No window carries the entry's number, so the one with the nearest frame stands in;
        // between equals the earlier one is taken.
        if (match == windows.end()) {
            match = std::min_element(windows.begin(), windows.end(), [&](const ProcessWindow& a, const ProcessWindow& b) {
                return dist(a.frame, bounds) < dist(b.frame, bounds);
            });
        }
        if (match->minimized)
            continue;
        // The distance limit binds only a match made by frame. A match by number holds however far
        // its frame is from the listed bounds.
        if (!(dist(match->frame, bounds) < kMatchDistance) && match->number != entry.number)
            continue;
        listed.push_back({*entry.number, match->handle, *entry.pid, bounds});
    }
    return listed;
}

std::string appName(std::string_view name)
{
    return name.empty() ? std::string(kUnknownAppName) : std::string(name);
}

} // namespace WindowArrangement

std::optional<PresetArrangement::Plan> PresetArrangement::apply(
    const std::vector<ListedWindow>& windows, const WindowPreset& preset, const Rect& visibleFrame, double gap,
    const std::function<std::optional<Rect>(WindowHandle)>& frameOf)
{
    // Leaves before any member changes, so an earlier arrangement can still be dismantled.
    if (windows.empty())
        return std::nullopt;
    // Frames from before the first preset stay; a window that joined the list since is
    // remembered as it stands now, so dismantling puts it back too.
    for (const ListedWindow& window : windows) {
        // A window already in the snapshot keeps its first frame; reading it again would record
        // the slot an earlier preset gave it.
        const bool known = std::any_of(m_snapshot.begin(), m_snapshot.end(),
                                       [&](const Move& m) { return m.window == window.handle; });
        if (known)
            continue;
        // A window whose frame cannot be read is left out of the snapshot, so dismantling does not
        // move it; the next preset tries again.
        if (const auto frame = frameOf ? frameOf(window.handle) : std::nullopt)
            m_snapshot.push_back({window.handle, *frame});
    }
    Plan plan;
    // Windows beyond the last slot are not moved, and slots beyond the last window stay empty.
    const std::size_t count = std::min(windows.size(), preset.slots.size());
    for (std::size_t i = 0; i < count; ++i)
        plan.moves.push_back({windows[i].handle, resolve(preset.slots[i], visibleFrame, gap)});
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        plan.raise.push_back(it->handle);
    m_activePresetID = preset.id;
    m_canDismantle = true;
    plan.logLine = "Preset applied: " + preset.name + " to " + std::to_string(windows.size()) + " window(s)";
    return plan;
}

PresetArrangement::Plan PresetArrangement::dismantle()
{
    Plan plan;
    // The count for the log line must come from the plan, since the snapshot has been moved from;
    // clear() then gives that vector a definite empty state.
    plan.moves = std::move(m_snapshot);
    m_snapshot.clear();
    plan.logLine = "Dismantled preset; restored " + std::to_string(plan.moves.size()) + " window(s)";
    m_activePresetID.reset();
    m_canDismantle = false;
    return plan;
}

} // namespace NotchCore
