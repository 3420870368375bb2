/*
 * Tests the choice of windows that can be arranged and the moves that put them into a preset and
 * back. WindowArrangement::list filters the screen's window entries and pairs each with a window
 * its process reports, which supplies the handle needed to move it. PresetArrangement returns
 * plans without moving anything itself; it remembers the frames from before the first preset until
 * dismantle is called. The tests replace the system with maps and lambdas, and carry out a plan
 * themselves where its effect matters.
 */
#include "NotchCore/WindowArrangement.h"

#include "Printers.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

using namespace NotchCore;
using WindowArrangement::list;

namespace {

constexpr Rect kScreen{0, 0, 1440, 900};
constexpr std::int64_t kOwnPid = 100;

// Builds an entry with layer 0 and full opacity, which passes the filter if its size and place do;
// tests then spoil one field at a time.
WindowListEntry entry(WindowHandle number, std::int64_t pid, Rect r)
{
    return {0, pid, number, WindowListEntry::Bounds{r.x, r.y, r.width, r.height}, 1.0};
}

// The last flag is false here. The one window below that has it set is expected to be left out of
// the list.
ProcessWindow processWindow(WindowHandle handle, std::optional<WindowHandle> number, Rect frame)
{
    return {handle, number, frame, false};
}

} // namespace

TEST(WindowArrangement, ListFilters)
{
    const Rect big{100, 100, 600, 400};
    std::vector<WindowListEntry> entries;
    std::map<std::int64_t, std::vector<ProcessWindow>> processes;
    // The windows of a process are stored just the first time its pid is added. Later calls for
    // the same pid add an entry alone, so all windows of a program have to be passed with its
    // first entry.
    auto add = [&](WindowListEntry e, std::vector<ProcessWindow> windows = {}) {
        if (e.pid && !processes.count(*e.pid))
            processes[*e.pid] = std::move(windows);
        entries.push_back(std::move(e));
    };

    add(entry(1, 200, big), {processWindow(1001, 1, big)});
    // From here on each entry breaks one condition, unless it is among the expected numbers below.
    // This one is on layer 20.
    WindowListEntry dock = entry(2, 201, big);
    dock.layer = 20;
    add(dock, {processWindow(2001, 2, big)});
    add(entry(3, kOwnPid, big), {processWindow(3001, 3, big)});
    WindowListEntry invisible = entry(4, 202, big);
    invisible.alpha = 0;
    add(invisible, {processWindow(4001, 4, big)});
    // Tall enough, but 120 wide is too narrow; the next entry is wide enough, but 80 is too low.
    add(entry(5, 203, {0, 0, 120, 500}), {processWindow(5001, 5, {0, 0, 120, 500})});
    add(entry(6, 204, {0, 0, 500, 80}), {processWindow(6001, 6, {0, 0, 500, 80})});
    // It begins at x = 1400 on a screen 1440 wide, so 40 of its 600 units of width can be seen.
    add(entry(7, 205, {1400, 100, 600, 400}), {processWindow(7001, 7, {1400, 100, 600, 400})});
    add(entry(8, 206, big), {{8001, 8, big, true}});
    // A missing alpha counts as visible, so window 9 is listed. A missing number, as in the next
    // case, drops the entry.
    WindowListEntry noAlpha = entry(9, 207, big);
    noAlpha.alpha.reset();
    add(noAlpha, {processWindow(9001, 9, big)});
    WindowListEntry noNumber = entry(10, 208, big);
    noNumber.number.reset();
    add(noNumber, {processWindow(10001, 10, big)});
    // The entry itself passes, but its process reports no windows, so there is no handle to move
    // it by.
    add(entry(11, 209, big), {});
    // Two windows of one program, told apart by number.
    add(entry(12, 210, {200, 200, 500, 300}), {processWindow(12002, 13, big), processWindow(12001, 12, big)});
    add(entry(13, 210, big));
    add(entry(14, 211, big), {processWindow(14001, 14, big)});

    int asked = 0;
    const auto listed = list(entries, kOwnPid, kScreen, [&](std::int64_t pid) {
        ++asked;
        return processes[pid];
    });
    std::vector<WindowHandle> numbers;
    for (const auto& w : listed)
        numbers.push_back(w.number);
    // A fifth qualifying window (14) is never listed.
    EXPECT_EQ(numbers, (std::vector<WindowHandle>{1, 9, 12, 13}));
    // The process reported these two in the opposite order, so the handles are right just when
    // windows are paired by number and not by position.
    EXPECT_EQ(listed[2].handle, 12001u);
    EXPECT_EQ(listed[3].handle, 12002u);
    EXPECT_EQ(listed[2].frame, (Rect{200, 200, 500, 300}));
    // The five are 200, 206, 207, 209 and 210. Process 210 has two entries but is asked once, and
    // 211 is not asked because the list is already full with four windows.
    EXPECT_EQ(asked, 5) << "each process is asked once, and only for windows that pass the list's own tests";
}

TEST(WindowArrangement, MatchByNearestFrameWithin40)
{
    // Most windows here have no number, which forces the pairing by frame; the entry is the same
    // each time.
    const Rect bounds{100, 100, 600, 400};
    auto match = [&](std::vector<ProcessWindow> windows) {
        return list({entry(1, 200, bounds)}, kOwnPid, kScreen, [&](std::int64_t) { return windows; });
    };
    // The distance is the sum of the differences in x, y, width and height. The first window is 50
    // away and too far, the second 10 + 10 + 0 + 5 = 25.
    auto nearby = match({processWindow(1, std::nullopt, {150, 100, 600, 400}),
                         processWindow(2, std::nullopt, {110, 110, 600, 405})});
    ASSERT_EQ(nearby.size(), 1u);
    EXPECT_EQ(nearby[0].handle, 2u);
    EXPECT_TRUE(match({processWindow(1, std::nullopt, {120, 120, 600, 400})}).empty()) << "exactly 40 away";
    EXPECT_TRUE(match({{1, std::nullopt, std::nullopt, false}}).empty()) << "a frame that cannot be read";
    EXPECT_EQ(match({processWindow(1, 1, {900, 900, 10, 10})}).size(), 1u) << "the same number matches anywhere";
    // A tie goes to the earlier window.
    auto tie = match({processWindow(5, std::nullopt, {105, 100, 600, 400}), processWindow(6, std::nullopt, {95, 100, 600, 400})});
    EXPECT_EQ(tie[0].handle, 5u);

    // An unreadable frame gets the largest possible distance, so it cannot come within the limit.
    // The next line adds 1 + 2 + 3 + 4 = 10.
    EXPECT_EQ(WindowArrangement::dist(std::nullopt, bounds), std::numeric_limits<double>::max());
    EXPECT_EQ(WindowArrangement::dist(Rect{101, 98, 603, 396}, bounds), 10);
    EXPECT_EQ(WindowArrangement::appName(""), "App");
    EXPECT_EQ(WindowArrangement::appName("Files"), "Files");
}

TEST(PresetArrangement, ApplyAndDismantleRoundTrip)
{
    std::map<WindowHandle, Rect> frames{{1, {10, 40, 500, 400}}, {2, {600, 80, 700, 500}}, {3, {50, 300, 400, 300}}};
    // Numbers and handles differ on purpose: frames are looked up and moved by handle, so a mix-up
    // would find no frame.
    const std::vector<ListedWindow> windows{{11, 1, 201, frames[1]}, {12, 2, 202, frames[2]}, {13, 3, 203, frames[3]}};
    // Reads the map as it is at the time of the call, so after perform the second preset sees the
    // moved frames, not the original ones.
    auto frameOf = [&](WindowHandle h) -> std::optional<Rect> { return frames.count(h) ? std::optional(frames[h]) : std::nullopt; };
    auto perform = [&](const PresetArrangement::Plan& plan) {
        for (const auto& move : plan.moves)
            frames[move.window] = move.frame;
    };
    // The usable area leaves out a strip of 32 at the top: 32 + 868 = 900.
    const Rect visible{0, 32, 1440, 868};
    const auto presets = PresetLibrary::presets(3);
    ASSERT_GE(presets.size(), 2u);
    const auto original = frames;

    PresetArrangement arrangement;
    // With no windows there is no plan, and the arrangement must not become active or offer to be
    // undone.
    EXPECT_FALSE(arrangement.apply({}, presets[0], visible, 8, frameOf));
    EXPECT_FALSE(arrangement.canDismantle());

    const auto a = arrangement.apply(windows, presets[0], visible, 8, frameOf);
    ASSERT_TRUE(a);
    ASSERT_EQ(a->moves.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(a->moves[i], (PresetArrangement::Move{windows[i].handle, resolve(presets[0].slots[i], visible, 8)}));
    EXPECT_EQ(a->raise, (std::vector<WindowHandle>{3, 2, 1})) << "the frontmost window is raised last";
    EXPECT_EQ(a->logLine, "Preset applied: " + presets[0].name + " to 3 window(s)");
    EXPECT_EQ(arrangement.activePresetID(), presets[0].id);
    EXPECT_TRUE(arrangement.canDismantle());
    perform(*a);

    // Applied without dismantling the first preset. The snapshot must not be taken again here, or
    // the undo below would restore the frames of the first preset.
    const auto b = arrangement.apply(windows, presets[1], visible, 8, frameOf);
    perform(*b);
    EXPECT_EQ(arrangement.activePresetID(), presets[1].id);

    const auto undo = arrangement.dismantle();
    EXPECT_TRUE(undo.raise.empty());
    EXPECT_EQ(undo.logLine, "Dismantled preset; restored 3 window(s)");
    perform(undo);
    EXPECT_EQ(frames, original) << "the frames from before the first preset";
    EXPECT_FALSE(arrangement.activePresetID());
    EXPECT_FALSE(arrangement.canDismantle());
    EXPECT_TRUE(arrangement.snapshot().empty());

    // The first dismantle emptied the snapshot, so a second one is allowed and moves nothing.
    EXPECT_EQ(arrangement.dismantle().logLine, "Dismantled preset; restored 0 window(s)");
}

TEST(PresetArrangement, SlotsAndSnapshotEdges)
{
    // Handle 3 has no frame here, so frameOf gives nothing for it.
    std::map<WindowHandle, Rect> frames{{1, {10, 40, 500, 400}}, {2, {600, 80, 700, 500}}, {4, {5, 5, 300, 300}}};
    auto frameOf = [&](WindowHandle h) -> std::optional<Rect> { return frames.count(h) ? std::optional(frames[h]) : std::nullopt; };
    const Rect visible{0, 0, 1000, 800};
    // Slots are fractions of the visible area: with no gap the first one is x 0, y 0, width 500
    // and height 800.
    const WindowPreset twoSlots{"two", "Two", {{0, 0, 0.5, 1}, {0.5, 0, 0.5, 1}}};

    PresetArrangement arrangement;
    // Three windows, two slots: two move, all three are raised; an unreadable window is left out of the snapshot.
    const std::vector<ListedWindow> three{{11, 1, 1, {}}, {12, 2, 2, {}}, {13, 3, 3, {}}};
    const auto plan = arrangement.apply(three, twoSlots, visible, 0, frameOf);
    EXPECT_EQ(plan->moves.size(), 2u);
    EXPECT_EQ(plan->raise.size(), 3u);
    EXPECT_EQ(arrangement.snapshot().size(), 2u);

    // A window that joined the list after the first preset is put back too.
    frames[1] = {0, 0, 500, 800};
    const std::vector<ListedWindow> withNew{{11, 1, 1, {}}, {14, 4, 4, {}}};
    arrangement.apply(withNew, twoSlots, visible, 0, frameOf);
    const auto undo = arrangement.dismantle();
    // Windows 1, 2 and 4 come back. Window 1 returns to its frame from before the first preset,
    // not to the slot it was in when the second was applied. Window 2 is restored although the
    // second list no longer has it.
    ASSERT_EQ(undo.moves.size(), 3u);
    EXPECT_EQ(undo.moves[0], (PresetArrangement::Move{1, {10, 40, 500, 400}}));
    EXPECT_EQ(undo.moves[2], (PresetArrangement::Move{4, {5, 5, 300, 300}}));
}
