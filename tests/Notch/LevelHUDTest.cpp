#include "Features/Alerts/LevelHUD.h"

#include "FakeBacklight.h"
#include "FakeClock.h"
#include "FakeEventMonitor.h"
#include "FakeOutputVolume.h"
#include "QtPrinters.h"
#include "TempPrefs.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

using Key = Platform::EventMonitor::LevelKey;

// The level display on fake sound, backlight and keys under a fake clock; every toast and bump
// is written down as "<seconds> <what>", the seconds counted from the start.
QString brief(const NotchToast& toast)
{
    if (toast.kind() == "level")
        return QString("level %1 %2%3")
            .arg(NotchToast::toString(*toast.levelKind()), QString::number(toast.value(), 'g', 6),
                 toast.muted() ? " muted" : "");
    if (toast.kind() == "silent")
        return toast.on() ? "silent on" : "silent off";
    return toast.kind();
}

struct Desk {
    Testing::FakeClock clock;
    Testing::FakeOutputVolume output;
    Testing::FakeBacklight backlight;
    Testing::FakeEventMonitor keys;
    Testing::TempPrefs temp;
    Prefs& prefs = temp.prefs;
    std::unique_ptr<LevelHUD> hud;
    QStringList shown;

    explicit Desk(std::optional<Platform::VolumeState> level = Platform::VolumeState{0.5, false},
                  bool hasBacklight = true)
    {
        output.bindOutput(level);
        hud = std::make_unique<LevelHUD>(LevelHUD::Sources{output, hasBacklight ? &backlight : nullptr, keys}, clock,
                                         prefs);
        QObject::connect(hud.get(), &LevelHUD::toast, hud.get(), [this](const NotchToast& toast) {
            shown << QString::number(clock.uptime(), 'g', 6) + " " + brief(toast);
        });
        QObject::connect(hud.get(), &LevelHUD::limitReached, hud.get(),
                         [this] { shown << QString::number(clock.uptime(), 'g', 6) + " bump"; });
        hud->start();
    }
    void at(double t) { clock.advance(t - clock.uptime()); }
    void press(double t, Key key)
    {
        at(t);
        emit keys.levelKeyPressed(key);
    }
};

TEST(LevelHUD, StartsItsSourcesOnce)
{
    Desk desk;
    desk.hud->start();
    EXPECT_EQ(desk.output.starts, 1);
    EXPECT_EQ(desk.backlight.starts, 1);
    EXPECT_TRUE(desk.keys.isRunning());
    EXPECT_TRUE(desk.shown.isEmpty()) << "the starting level shows nothing";
}

TEST(LevelHUD, VolumeKeysShowOnlyAtTheLimitAndHoldBackTheOutputsOwnReport)
{
    Desk desk({{1.0, false}});
    desk.press(1, Key::volumeUp);
    desk.at(1.05);
    EXPECT_TRUE(desk.shown.isEmpty()) << "the level is read 0.06 s after the key";
    desk.at(1.1);
    EXPECT_EQ(desk.shown, (QStringList{"1.06 level volume 1", "1.06 bump"}));

    // The output's report within 0.2 s of the key shows nothing; a later change shows.
    desk.at(1.2);
    desk.output.setLevel(0.95, false);
    EXPECT_EQ(desk.shown.size(), 2) << desk.shown.join(" | ").toStdString();
    desk.at(1.5);
    desk.output.setLevel(0.8, false);
    EXPECT_EQ(desk.shown.last(), "1.5 level volume 0.8");

    // Down at half volume: nothing from the key; the report shows the new level.
    desk.shown.clear();
    desk.output.setLevel(0.5, false);
    desk.shown.clear();
    desk.press(3, Key::volumeDown);
    desk.at(3.1);
    EXPECT_TRUE(desk.shown.isEmpty());
    desk.output.setLevel(0.45, false);
    EXPECT_EQ(desk.shown, QStringList{"3.1 level volume 0.45"});

    // With the volume display off neither the key nor the report shows anything.
    desk.shown.clear();
    desk.prefs.setHudVolume(false);
    desk.output.setLevel(1.0, false);
    desk.press(4, Key::volumeUp);
    desk.at(4.1);
    EXPECT_TRUE(desk.shown.isEmpty());
}

TEST(LevelHUD, MutingSwitchingOutputsAndTheSilentPreference)
{
    Desk desk;
    desk.at(1);
    desk.output.setLevel(0.5, true);
    desk.at(2);
    desk.output.setLevel(0.5, false);
    EXPECT_EQ(desk.shown, (QStringList{"1 silent on", "2 silent off"}));

    // A new default output (headphones) shows nothing; its next change shows its level.
    desk.shown.clear();
    desk.output.bindOutput(Platform::VolumeState{0.3, false});
    EXPECT_TRUE(desk.shown.isEmpty());
    desk.at(3);
    desk.output.setLevel(0.35, false);
    EXPECT_EQ(desk.shown, QStringList{"3 level volume 0.35"});

    // With the silent toast off, muting shows the level, muted.
    desk.shown.clear();
    desk.prefs.setAlertSilent(false);
    desk.at(4);
    desk.output.setLevel(0.35, true);
    EXPECT_EQ(desk.shown, QStringList{"4 level volume 0.35 muted"});

    // An output that cannot be read drops the report.
    desk.shown.clear();
    desk.output.bindOutput(std::nullopt);
    emit desk.output.levelChanged();
    EXPECT_TRUE(desk.shown.isEmpty());
}

TEST(LevelHUD, BrightnessKeysShowTheLevelAndBumpFromTheSecondPressAtTheEnd)
{
    Desk desk;
    desk.backlight.level = 0.0;
    desk.press(1, Key::brightnessDown);
    desk.press(2, Key::brightnessDown);
    desk.at(2.1);
    desk.backlight.level = 0.6;
    desk.press(3, Key::brightnessUp);
    desk.at(3.1);
    EXPECT_EQ(
        desk.shown,
        (QStringList{"1.06 level brightness 0", "2.06 level brightness 0", "2.06 bump", "3.06 level brightness 0.6"}));

    // Switched off, or with no backlight: nothing; the volume keys still work.
    desk.shown.clear();
    desk.prefs.setHudBrightness(false);
    desk.press(4, Key::brightnessUp);
    desk.at(4.1);
    EXPECT_TRUE(desk.shown.isEmpty());

    Desk bare({{1.0, false}}, false);
    bare.press(1, Key::brightnessUp);
    bare.press(2, Key::volumeUp);
    bare.at(2.1);
    EXPECT_EQ(bare.shown, (QStringList{"2.06 level volume 1", "2.06 bump"}));
}

} // namespace
