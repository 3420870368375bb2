/*
 * Replays key presses with made-up times against DoubleTapDetector and checks at which release it
 * reports a double tap. The first test plays scripted sequences through a small interpreter and
 * looks at the results alone; the second also looks at the detector's two stored times, the
 * current press and the last good release. Since times are passed in, nothing waits on a real
 * clock.
 */
#include "NotchCore/DoubleTapDetector.h"

#include <gtest/gtest.h>

using NotchCore::DoubleTapDetector;
using Seconds = DoubleTapDetector::Seconds;

namespace {

// One input: 'd' watched key down, 'c' down while another modifier is held,
// 'k' another key, 'u' watched key up (with the result it must give).
struct Step {
    char kind;
    double at = 0;
    // Read for 'u' steps alone; other kinds give no result to compare, and 'k' ignores its time as
    // well.
    bool fires = false;
};

void play(DoubleTapDetector& detector, const std::vector<Step>& steps, const char* what)
{
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        switch (s.kind) {
        case 'd':
        case 'c':
            detector.modifierDown(Seconds(s.at), s.kind == 'c');
            break;
        case 'k':
            detector.otherKeyPressed();
            break;
        case 'u':
            EXPECT_EQ(detector.modifierUp(Seconds(s.at)), s.fires) << what << ", step " << i;
            break;
        }
    }
}

} // namespace

TEST(DoubleTapDetector, TimingTable)
{
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // With a window of 0.35, a press held that long or longer is no tap and clears what came
    // before. Two good taps with releases 0.70 apart are too far apart, but the later one starts a
    // new pair: in that case 0.8 does not fire and 1.0 does. Firing uses up both taps, so four
    // quick taps fire at the second and fourth, not at the third.
    const Case cases[] = {
        {"quick double tap", {{'d', 0.0}, {'u', 0.1}, {'d', 0.3}, {'u', 0.4, true}}},
        {"held exactly the window", {{'d', 0.0}, {'u', 0.35}, {'d', 0.4}, {'u', 0.5}}},
        {"long second press", {{'d', 0.0}, {'u', 0.1}, {'d', 0.2}, {'u', 0.6}, {'d', 0.7}, {'u', 0.8}}},
        {"releases 0.70 apart, then a quick third tap",
         {{'d', 0.0}, {'u', 0.1}, {'d', 0.7}, {'u', 0.8}, {'d', 0.9}, {'u', 1.0, true}}},
        {"releases 0.75 apart", {{'d', 0.0}, {'u', 0.1}, {'d', 0.8}, {'u', 0.85}, {'d', 0.9}, {'u', 1.0, true}}},
        {"four quick taps",
         {{'d', 0.0},
          {'u', 0.05},
          {'d', 0.1},
          {'u', 0.15, true},
          {'d', 0.2},
          {'u', 0.25},
          {'d', 0.3},
          {'u', 0.35, true}}},
        {"another key between the taps", {{'d', 0.0}, {'u', 0.1}, {'k'}, {'d', 0.2}, {'u', 0.3}}},
        {"another key during the second press", {{'d', 0.0}, {'u', 0.1}, {'d', 0.2}, {'k'}, {'u', 0.3}}},
        {"second press is a chord",
         {{'d', 0.0}, {'u', 0.1}, {'c', 0.2}, {'u', 0.3}, {'d', 0.4}, {'u', 0.5}, {'d', 0.6}, {'u', 0.7, true}}},
        {"release with no press", {{'u', 0.1}, {'d', 0.2}, {'u', 0.3}}},
        {"long press then two taps", {{'d', 0.0}, {'u', 0.5}, {'d', 0.6}, {'u', 0.7}, {'d', 0.8}, {'u', 0.9, true}}},
    };
    for (const Case& c : cases) {
        // A new detector for each case keeps a leftover tap from leaking into the next one.
        DoubleTapDetector detector(Seconds(0.35));
        play(detector, c.steps, c.what);
    }
}

TEST(DoubleTapDetector, StatesAfterEachInput)
{
    DoubleTapDetector d(Seconds(0.35));
    EXPECT_EQ(d.window, Seconds(0.35));
    EXPECT_FALSE(d.downAt || d.lastRelease);

    d.modifierDown(Seconds(1.0), false);
    EXPECT_EQ(d.downAt, Seconds(1.0));
    EXPECT_FALSE(d.modifierUp(Seconds(1.1)));
    EXPECT_FALSE(d.downAt);
    EXPECT_EQ(d.lastRelease, Seconds(1.1));

    d.modifierDown(Seconds(1.2), false);
    EXPECT_EQ(d.downAt, Seconds(1.2));
    // The second press must keep the earlier release, because the coming release is measured
    // against it.
    EXPECT_EQ(d.lastRelease, Seconds(1.1));
    EXPECT_TRUE(d.modifierUp(Seconds(1.3)));
    EXPECT_FALSE(d.downAt || d.lastRelease);

    d.modifierDown(Seconds(2.0), false);
    EXPECT_FALSE(d.modifierUp(Seconds(2.35)));
    // Held for the full window, the press leaves no release behind, so it cannot be the first half
    // of a pair.
    EXPECT_FALSE(d.downAt || d.lastRelease);

    d.modifierDown(Seconds(3.0), false);
    d.modifierUp(Seconds(3.1));
    d.modifierDown(Seconds(3.2), true);
    // A chord clears the earlier tap at once, on the press, without waiting for the release.
    EXPECT_FALSE(d.downAt || d.lastRelease);
}
