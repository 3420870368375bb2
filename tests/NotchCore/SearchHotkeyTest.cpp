/*
 * Feeds made-up modifier key changes, each with its own time, to the detector for a double tap of
 * Control and checks the actions they give. A tap is a press followed by a release, and the action
 * comes on the second release. A SearchHotkey keeps the pending first tap between calls, so each
 * test or table row starts with a new one and sends its times in rising order.
 */
#include "NotchCore/SearchHotkey.h"

#include <gtest/gtest.h>

#include <vector>

using NotchCore::SearchHotkey;
using Action = SearchHotkey::Action;
using Seconds = NotchCore::DoubleTapDetector::Seconds;

namespace {

constexpr std::uint32_t kCtrl = SearchHotkey::kControlFlag;

// One modifier change: the key, the flags held after it, its time and what it must give.
struct Change {
    int key;
    std::uint32_t flags;
    double at;
    Action gives = Action::none;
};

// The press carries Control on top of the held flags, the release only the held flags, since flags
// describe the state after the change.
std::vector<Change> tap(double down, double up, int key = SearchHotkey::kLeftControl, std::uint32_t held = 0)
{
    return {{key, kCtrl | held, down}, {key, held, up}};
}

std::vector<Change> operator+(std::vector<Change> a, const std::vector<Change>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The list must not be empty, since back needs an element.
std::vector<Change> firing(std::vector<Change> changes)
{
    changes.back().gives = Action::toggleSearch;
    return changes;
}

} // namespace

TEST(SearchHotkey, DoubleControlTable)
{
    struct Case {
        const char* what;
        std::vector<Change> changes;
    };
    // The limits show in the times. A hold of 0.4 s is too long for a tap, so the pair starts with
    // the release at 0.6 and fires at 0.8. Releases at 0.1 and 0.7 still pair; at 0.1 and 0.9 they
    // do not, and the one at 0.9 becomes the first of a pair that fires at 1.1. Caps Lock as a
    // flag is ignored, but pressing its key between the taps breaks the pair.
    const Case cases[] = {
        {"two quick taps", tap(0, 0.1) + firing(tap(0.2, 0.3))},
        {"left then right Control", tap(0, 0.1) + firing(tap(0.2, 0.3, SearchHotkey::kRightControl))},
        {"with Shift held", tap(0, 0.1, 59, SearchHotkey::kShiftFlag) + tap(0.2, 0.3, 59, SearchHotkey::kShiftFlag)},
        {"with Option held", tap(0, 0.1, 59, SearchHotkey::kOptionFlag) + tap(0.2, 0.3, 59, SearchHotkey::kOptionFlag)},
        {"with Command held", tap(0, 0.1, 59, SearchHotkey::kCommandFlag) + tap(0.2, 0.3, 59, SearchHotkey::kCommandFlag)},
        {"Caps Lock on does not count as held", tap(0, 0.1, 59, SearchHotkey::kCapsLockFlag)
                                                    + firing(tap(0.2, 0.3, 59, SearchHotkey::kCapsLockFlag))},
        {"held 0.4 s, then one tap, then another",
         tap(0, 0.4) + tap(0.5, 0.6) + firing(tap(0.7, 0.8))},
        {"releases 0.6 s apart", tap(0, 0.1) + firing(tap(0.6, 0.7))},
        {"releases 0.8 s apart start a new pair", tap(0, 0.1) + tap(0.8, 0.9) + firing(tap(1.0, 1.1))},
        {"Caps Lock pressed between the taps",
         tap(0, 0.1) + std::vector<Change>{{SearchHotkey::kCapsLock, SearchHotkey::kCapsLockFlag, 0.15}} + tap(0.2, 0.3)},
        {"Function pressed between the taps",
         tap(0, 0.1) + std::vector<Change>{{SearchHotkey::kFunction, SearchHotkey::kFunctionFlag, 0.15}} + tap(0.2, 0.3)},
        {"Shift pressed and released between the taps",
         tap(0, 0.1) + std::vector<Change>{{SearchHotkey::kLeftShift, SearchHotkey::kShiftFlag, 0.12}, {SearchHotkey::kLeftShift, 0, 0.14}}
             + tap(0.2, 0.3)},
    };
    for (const Case& c : cases) {
        SearchHotkey hotkey;
        for (std::size_t i = 0; i < c.changes.size(); ++i) {
            const Change& ch = c.changes[i];
            // Each change is checked, not just the last, so an action that comes too early fails
            // as well.
            EXPECT_EQ(hotkey.modifierChanged(true, ch.key, ch.flags, Seconds(ch.at), false), ch.gives)
                << c.what << ", change " << i;
        }
    }
}

TEST(SearchHotkey, OtherKeyInAnotherApplicationBreaksThePair)
{
    SearchHotkey hotkey;
    hotkey.modifierChanged(true, 59, kCtrl, Seconds(0), false);
    hotkey.modifierChanged(true, 59, 0, Seconds(0.1), false);
    // Without this call the same four times would fire at 0.3, as in the first row of the table.
    hotkey.otherKeyPressed();
    hotkey.modifierChanged(true, 59, kCtrl, Seconds(0.2), false);
    EXPECT_EQ(hotkey.modifierChanged(true, 59, 0, Seconds(0.3), false), Action::none);
}

TEST(SearchHotkey, SwitchedOffRecordsNothingAndComesBackWithoutRestart)
{
    SearchHotkey hotkey;
    hotkey.modifierChanged(true, 59, kCtrl, Seconds(0), false);
    hotkey.modifierChanged(true, 59, 0, Seconds(0.1), false);
    // Off: the second tap neither fires nor touches the pending first tap.
    EXPECT_EQ(hotkey.modifierChanged(false, 59, kCtrl, Seconds(0.2), false), Action::none);
    EXPECT_EQ(hotkey.modifierChanged(false, 59, 0, Seconds(0.3), false), Action::none);
    EXPECT_EQ(hotkey.detector().lastRelease, Seconds(0.1));

    // The release at 1.1 is 1.0 s after the one kept from 0.1, too late to pair, so it starts a
    // new pair that fires at 1.3.
    hotkey.modifierChanged(true, 59, kCtrl, Seconds(1.0), false);
    hotkey.modifierChanged(true, 59, 0, Seconds(1.1), false);
    hotkey.modifierChanged(true, 59, kCtrl, Seconds(1.2), false);
    EXPECT_EQ(hotkey.modifierChanged(true, 59, 0, Seconds(1.3), false), Action::toggleSearch);
}

TEST(SearchHotkey, DoubleTapHidesAVisiblePanel)
{
    SearchHotkey hotkey;
    hotkey.modifierChanged(true, 62, kCtrl, Seconds(0), true);
    hotkey.modifierChanged(true, 62, 0, Seconds(0.1), true);
    hotkey.modifierChanged(true, 62, kCtrl, Seconds(0.2), true);
    // The last argument says that the panel is visible, which turns the same double tap from
    // toggling into hiding.
    EXPECT_EQ(hotkey.modifierChanged(true, 62, 0, Seconds(0.3), true), Action::hidePanel);
}
