#include "NotchCore/LevelRules.h"

#include <gtest/gtest.h>

#include <string>

using namespace NotchCore;
using Key = LevelRules::Key;

namespace {

SteadyTime at(double seconds)
{
    return SteadyTime(seconds);
}

// "level volume 1 nudge", "silent on", "" for nothing.
std::string text(const LevelOutcome& outcome)
{
    std::string out = outcome.toast ? describe(*outcome.toast) : "";
    if (outcome.nudge)
        out += " nudge";
    return out;
}

VolumeReading volume(double v, bool muted = false)
{
    return VolumeReading{v, muted};
}

} // namespace

TEST(LevelRules, VolumeKeyAtItsLimitAndTheSuppression)
{
    LevelRules rules;
    LevelSwitches on;
    rules.outputChanged(volume(0.9));
    EXPECT_EQ(text(rules.levelChanged(at(0.5), volume(1.0), on)), "level volume 1");
    // Up at full volume: the key itself shows the level and bumps...
    EXPECT_EQ(text(rules.keyPressed(at(1.0), Key::volumeUp, volume(1.0), std::nullopt, on)), "level volume 1 nudge");
    EXPECT_EQ(text(rules.keyPressed(at(1.0), Key::volumeUp, volume(0.9995), std::nullopt, on)),
              "level volume 0.9995 nudge");
    // ...and the output's own report within 0.2 s shows nothing (0.2 s itself is not later).
    EXPECT_EQ(text(rules.levelChanged(at(1.1), volume(0.98), on)), "");
    EXPECT_EQ(text(rules.levelChanged(at(1.2), volume(0.97), on)), "");
    EXPECT_EQ(text(rules.levelChanged(at(1.21), volume(0.96), on)), "level volume 0.96");
    // Down at silence, muted: the mute state goes along.
    EXPECT_EQ(text(rules.keyPressed(at(2), Key::volumeDown, volume(0, true), std::nullopt, on)),
              "level volume 0 muted nudge");

    // Down at half volume: nothing from the key; the report shows the new level.
    EXPECT_EQ(text(rules.keyPressed(at(5), Key::volumeDown, volume(0.5), std::nullopt, on)), "");
    EXPECT_EQ(text(rules.keyPressed(at(5), Key::volumeUp, volume(0.998), std::nullopt, on)), "");
    EXPECT_EQ(text(rules.levelChanged(at(5), volume(0.45), on)), "level volume 0.45");
    // Mute shows through its report; no output, or the switch off: nothing.
    EXPECT_EQ(text(rules.keyPressed(at(6), Key::mute, volume(0.45), std::nullopt, on)), "");
    EXPECT_EQ(text(rules.keyPressed(at(6), Key::volumeUp, std::nullopt, std::nullopt, on)), "");
    on.hudVolume = false;
    EXPECT_EQ(text(rules.keyPressed(at(7), Key::volumeUp, volume(1), std::nullopt, on)), "");
}

TEST(LevelRules, OutputReports)
{
    LevelRules rules;
    LevelSwitches on;
    // The first report after start has nothing to compare with: it shows.
    EXPECT_EQ(text(rules.levelChanged(at(0), volume(0.4), on)), "level volume 0.4");
    EXPECT_EQ(text(rules.levelChanged(at(1), volume(0.4), on)), "") << "unchanged";
    EXPECT_EQ(text(rules.levelChanged(at(2), std::nullopt, on)), "") << "unreadable: dropped";
    EXPECT_EQ(text(rules.levelChanged(at(3), volume(0.4, true), on)), "silent on");
    EXPECT_EQ(text(rules.levelChanged(at(4), volume(0.4, false), on)), "silent off");
    // Below single precision, the volume has not changed.
    EXPECT_EQ(text(rules.levelChanged(at(5), volume(0.4 + 1e-12), on)), "");

    // Another output: its level is the new start, and its next change shows.
    rules.outputChanged(volume(0.3, true));
    EXPECT_EQ(text(rules.levelChanged(at(6), volume(0.3, true), on)), "");
    EXPECT_EQ(text(rules.levelChanged(at(7), volume(0.35, true), on)), "level volume 0.35 muted");

    // Without the silent toasts, muting shows as a level.
    on.alertSilent = false;
    EXPECT_EQ(text(rules.levelChanged(at(8), volume(0.35, false), on)), "level volume 0.35");
    on.alertSilent = true;
    // With the level toasts off the record still follows: switching them on shows no old change.
    on.hudVolume = false;
    EXPECT_EQ(text(rules.levelChanged(at(9), volume(0.6), on)), "");
    on.hudVolume = true;
    EXPECT_EQ(text(rules.levelChanged(at(10), volume(0.6), on)), "");
    // An output that could not be read leaves nothing to compare with.
    rules.outputChanged(std::nullopt);
    EXPECT_EQ(text(rules.levelChanged(at(11), volume(0.6, true), on)), "level volume 0.6 muted");
}

TEST(LevelRules, BrightnessKeys)
{
    LevelRules rules;
    LevelSwitches on;
    // Down at 0: the first press shows the level, each further press also bumps.
    EXPECT_EQ(text(rules.keyPressed(at(0), Key::brightnessDown, std::nullopt, 0.0, on)), "level brightness 0");
    EXPECT_EQ(text(rules.keyPressed(at(1), Key::brightnessDown, std::nullopt, 0.0, on)), "level brightness 0 nudge");
    EXPECT_EQ(text(rules.keyPressed(at(2), Key::brightnessDown, std::nullopt, 0.0005, on)),
              "level brightness 0.0005 nudge");
    // Up from 0 is not at its end.
    EXPECT_EQ(text(rules.keyPressed(at(3), Key::brightnessUp, std::nullopt, 0.0, on)), "level brightness 0");
    // Reaching the top shows; pressing there again bumps.
    EXPECT_EQ(text(rules.keyPressed(at(4), Key::brightnessUp, std::nullopt, 0.9, on)), "level brightness 0.9");
    EXPECT_EQ(text(rules.keyPressed(at(5), Key::brightnessUp, std::nullopt, 1.0, on)), "level brightness 1");
    EXPECT_EQ(text(rules.keyPressed(at(6), Key::brightnessUp, std::nullopt, 1.0, on)), "level brightness 1 nudge");

    // No backlight: nothing, and the last level stays.
    EXPECT_EQ(text(rules.keyPressed(at(7), Key::brightnessUp, std::nullopt, std::nullopt, on)), "");
    EXPECT_EQ(text(rules.keyPressed(at(8), Key::brightnessUp, std::nullopt, 1.0, on)), "level brightness 1 nudge");
    // Switched off: nothing, and the last level stays too.
    on.hudBrightness = false;
    EXPECT_EQ(text(rules.keyPressed(at(9), Key::brightnessDown, std::nullopt, 0.0, on)), "");
    on.hudBrightness = true;
    EXPECT_EQ(text(rules.keyPressed(at(10), Key::brightnessDown, std::nullopt, 0.0, on)), "level brightness 0");
}
