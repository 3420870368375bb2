/*
 * Tests when AudioLevels starts, moves and drops its tap, and how it smooths what the tap
 * delivers. There is no music controller here: the tests call update() with the playing state,
 * source and title that a poll would deliver. Levels arrive either as finished band arrays through
 * receive() or as samples fed into a fake tap. The number of taps made and the number of log lines
 * show whether a repeated state was ignored or acted on.
 */
#include "Features/Music/AudioLevels.h"
#include "FakeAudioTaps.h"
#include "LogCount.h"
#include "Platform/Log.h"
#include "TempPrefs.h"

#include <gtest/gtest.h>

#include <QTest>

#include <cmath>
#include <map>
#include <numbers>

using NotchCore::BandLevels;
using NotchCore::NowPlaying::Source;
using Testing::FakeAudioTap;

namespace {

const Source kPlayer{"org.example.player", "Player"};
const Source kOther{"org.example.other", "Other"};

class AudioLevelsTest : public ::testing::Test {
protected:
    // Gives the two known sources their process IDs. A source that is not in this map counts as an
    // application that is gone.
    AudioLevelsTest() { running = {{kPlayer.bundleID, 4100}, {kOther.bundleID, 4200}}; }

    // Null when no tap was made or when the latest one has been destroyed. Entries stay in the
    // list after their tap is gone, so its size counts all taps made so far.
    FakeAudioTap* lastTap() { return taps.taps.isEmpty() ? nullptr : taps.taps.last().data(); }
    // Compares exactly, because idle bars have to be at 0 and not merely close to it after
    // smoothing.
    bool zero() const { return levels.levels() == QList<float>(AudioLevels::kBands, 0.0f); }

    Log log{nullptr};
    Testing::TempPrefs prefs;
    Testing::FakeAudioTaps taps;
    std::map<std::string, qint64> running;
    AudioLevels levels{AudioLevels::Collaborators{nullptr, prefs.prefs, taps, [this](const std::string& id) {
                                                      const auto it = running.find(id);
                                                      return it == running.end() ? std::optional<qint64>()
                                                                                 : std::optional(it->second);
                                                  }}};
};

} // namespace

TEST_F(AudioLevelsTest, TapsOnlyARealPlayingSourceWithTheSettingOn)
{
    struct Case {
        const char* what;
        bool playing;
        std::optional<Source> source;
        bool reactive;
        bool taps;
    };
    const Case cases[] = {
        {"playing", true, kPlayer, true, true},
        {"paused", false, kPlayer, true, false},
        {"nothing shown", true, std::nullopt, true, false},
        {"the demo track", true, NotchCore::NowPlaying::demoSource(), true, false},
        {"the setting off", true, kPlayer, false, false},
        {"its application gone", true, Source{"org.example.gone", "Gone"}, true, false},
    };
    for (const Case& c : cases) {
        // start() is not called in this test, so the setting has to be in place before update(),
        // which reads it.
        prefs.prefs.setAudioReactive(c.reactive);
        const qsizetype before = taps.taps.size();
        levels.update(c.playing, c.source);
        EXPECT_EQ(levels.tapping(), c.taps) << c.what;
        EXPECT_EQ(taps.taps.size(), before + (c.taps ? 1 : 0)) << c.what;
        if (c.taps) {
            EXPECT_EQ(lastTap()->pid, 4100) << c.what;
        }
        // Going idle makes the next case a new play, so no case depends on the state the previous
        // one left.
        levels.update(false, std::nullopt); // back to idle
        EXPECT_FALSE(levels.tapping()) << c.what;
        EXPECT_FALSE(levels.live()) << c.what;
    }
}

TEST_F(AudioLevelsTest, FollowsThePlayerAndTheSetting)
{
    levels.update(true, kPlayer, QStringLiteral("One"));
    ASSERT_EQ(taps.taps.size(), 1);
    EXPECT_EQ(Testing::logCount(log, QStringLiteral("Audio levels: tapping pid 4100")), 1);

    // The same player delivered again (every poll republishes it): nothing happens.
    for (int i = 0; i < 3; ++i)
        levels.update(true, kPlayer, QStringLiteral("One"));
    EXPECT_EQ(taps.taps.size(), 1);
    EXPECT_EQ(Testing::logCount(log, QStringLiteral("Audio levels")), 1);

    levels.receive({1, 1, 1, 1, 1, 1});
    EXPECT_TRUE(levels.live());

    // Another player moves the tap; the levels restart from zero.
    levels.update(true, kOther, QStringLiteral("Two"));
    ASSERT_EQ(taps.taps.size(), 2);
    EXPECT_TRUE(taps.taps[0].isNull()) << "the old tap is stopped and dropped";
    EXPECT_EQ(lastTap()->pid, 4200);
    EXPECT_FALSE(levels.live());
    EXPECT_TRUE(zero());

    // The setting turned off and on again, with no change of track.
    prefs.prefs.setAudioReactive(false);
    // Without start() a changed setting takes effect at the next update(), so one follows each
    // change here.
    levels.update(true, kOther, QStringLiteral("Two"));
    EXPECT_FALSE(levels.tapping());
    prefs.prefs.setAudioReactive(true);
    levels.update(true, kOther, QStringLiteral("Two"));
    EXPECT_TRUE(levels.tapping());
    EXPECT_EQ(taps.taps.size(), 3);

    // Paused: the tap stops and the bars drop to zero at once, without smoothing.
    levels.receive({1, 1, 1, 1, 1, 1});
    levels.update(false, kOther, QStringLiteral("Two"));
    EXPECT_FALSE(levels.tapping());
    EXPECT_FALSE(levels.live());
    EXPECT_TRUE(zero());
}

TEST_F(AudioLevelsTest, SettingChangeIsFollowedWithoutADelivery)
{
    levels.start();
    prefs.prefs.setAudioReactive(false);
    // No tap starts while the setting is off, but the state is remembered. That is why switching
    // the setting on below starts a tap without another update().
    levels.update(true, kPlayer);
    EXPECT_FALSE(levels.tapping());
    prefs.prefs.setAudioReactive(true);
    EXPECT_TRUE(levels.tapping());
    prefs.prefs.setAudioReactive(false);
    EXPECT_FALSE(levels.tapping());
}

TEST_F(AudioLevelsTest, SmoothsDeliveriesAndDropsThoseOfAStoppedTap)
{
    // Without a tap, arrays are late ones of a stopped tap.
    levels.receive({1, 1, 1, 1, 1, 1});
    EXPECT_TRUE(zero());
    EXPECT_FALSE(levels.live());

    levels.update(true, kPlayer);
    levels.receive({1, 1, 1, 1, 1, 1});
    EXPECT_TRUE(levels.live());
    // A rising level covers 65 % of the remaining distance: 0 + 0.65 × (1 − 0) = 0.65.
    EXPECT_FLOAT_EQ(levels.levels()[0], 0.65f);
    levels.receive({1, 1, 1, 1, 1, 1});
    // The second step starts at 0.65: 0.65 + 0.65 × 0.35 = 0.8775. The checks read different bands
    // because the same rule holds for each.
    EXPECT_FLOAT_EQ(levels.levels()[5], 0.8775f);
    levels.receive({0, 0, 0, 0, 0, 0});
    // A falling level moves more slowly: it keeps 78 % of its value when the new one is 0, here
    // about 0.684.
    EXPECT_FLOAT_EQ(levels.levels()[2], 0.8775f * 0.78f);
}

TEST_F(AudioLevelsTest, ToneFromTheTapLightsItsBand)
{
    levels.update(true, kPlayer);
    FakeAudioTap* tap = lastTap();
    ASSERT_TRUE(tap);
    tap->begin({48000, 2});
    // 1024 moments of two interleaved channels, about 21 ms at 48000 Hz. The integer division i /
    // 2 gives both channels of a moment the same sample of the 1000 Hz tone.
    std::vector<float> frame(2 * 1024);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 1000 * double(i / 2) / 48000));
    // The analysis runs at most every 30 ms: frames go on until levels come through.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Feeding inside the condition sends another block at each check, so sound keeps
            // coming until the analysis has run.
            tap->feed(frame);
            return levels.live();
        },
        5000));
    const QList<float> l = levels.levels();
    EXPECT_EQ(std::max_element(l.begin(), l.end()) - l.begin(), 3);
}

TEST_F(AudioLevelsTest, AFailedTapWaitsForTheNextPlayInsteadOfRetryingEverySecond)
{
    const QString failed = QStringLiteral("Audio levels unavailable (the tapped sound went away). Bars use the idle "
                                          "animation.");
    levels.update(true, kPlayer, QStringLiteral("One"));
    levels.receive({1, 1, 1, 1, 1, 1});
    // The tap ends by itself with a reason, and that text appears in the log line that is counted
    // below.
    lastTap()->end(QStringLiteral("the tapped sound went away"));
    EXPECT_FALSE(levels.tapping());
    EXPECT_FALSE(levels.live());
    EXPECT_TRUE(zero());
    EXPECT_EQ(Testing::logCount(log, failed), 1);

    // A second of polls republishing the same state: no new tap, no new line.
    for (int i = 0; i < 5; ++i)
        levels.update(true, kPlayer, QStringLiteral("One"));
    EXPECT_EQ(taps.taps.size(), 1);
    EXPECT_EQ(Testing::logCount(log, failed), 1);
    // The process is still wanted although nothing is tapped. This is how a failed tap differs
    // from a paused player.
    EXPECT_EQ(levels.wantedPid(), std::optional<qint64>(4100));

    struct Retry {
        const char* what;
        std::function<void()> deliver;
    };
    // The order matters: the first entry changes the title to "Two", and the second keeps that
    // title, so only its pause and new play can bring the tap back.
    const Retry retries[] = {
        {"a new track", [&] { levels.update(true, kPlayer, QStringLiteral("Two")); }},
        {"a new play",
         [&] {
             levels.update(false, kPlayer, QStringLiteral("Two"));
             levels.update(true, kPlayer, QStringLiteral("Two"));
         }},
    };
    for (const Retry& r : retries) {
        const qsizetype before = taps.taps.size();
        r.deliver();
        EXPECT_TRUE(levels.tapping()) << r.what;
        EXPECT_EQ(taps.taps.size(), before + 1) << r.what;
        // The new tap fails as well, and repeating the same state must again start nothing.
        lastTap()->end(QStringLiteral("the tapped sound went away"));
        levels.update(true, kPlayer, QStringLiteral("Two"));
        EXPECT_EQ(taps.taps.size(), before + 1) << r.what;
    }
    // One failure before the loop and one for each of the two retries make three, matched by three
    // taps.
    EXPECT_EQ(Testing::logCount(log, failed), 3);
    EXPECT_EQ(Testing::logCount(log, QStringLiteral("Audio levels: tapping pid 4100")), 3);
}
