/*
 * Feeds hand-made toasts, timers and levels to the presenter and checks the plain values a closed
 * band would draw: pieces for the left and right sides, text, tones, fill widths and angles. Toast
 * faces are flattened to short strings by describe, so a whole side can be compared in one line.
 * Timer cases build their end dates from one reading of a fake clock, which keeps the remaining
 * times exact. The equalizer bar heights are checked the same way, from levels or a time in
 * seconds to numbers.
 */
#include "Notch/BandPresenter.h"
#include "Features/Music/Equalizer.h"

#include "FakeClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Level = NotchToast::LevelKind;

// Turns each piece into "kind:value/tone", such as "battery:0.07/N.destructive". A kind that is
// not listed below keeps an empty value, which is why the tables expect "capture:/white" and
// "unlock:/white". Width limits, tooltips and effects are left out, so a change to those does not
// show up in these strings.
QStringList describe(const QList<BandPiece>& pieces)
{
    QStringList out;
    for (const BandPiece& p : pieces) {
        QString text = p.kind + QLatin1Char(':');
        if (p.kind == QLatin1String("label"))
            text += p.text;
        else if (p.kind == QLatin1String("symbol"))
            text += p.symbol;
        else if (p.kind == QLatin1String("battery") || p.kind == QLatin1String("levelBar")
                 || p.kind == QLatin1String("ring"))
            text += QString::number(p.level);
        out.append(text + QLatin1Char('/') + p.tone);
    }
    return out;
}

TEST(BandPresenter, LevelSymbolFollowsKindValueAndMute)
{
    // The volume rows pin the steps near their edges: 0.001 already counts as silent, 0.2 shows
    // one wave, 0.34 two and 0.67 three. Mute wins over a volume of 0.8 but has no effect on
    // brightness, where the symbol changes between 0.49 and 0.5.
    const struct {
        Level kind;
        double value;
        bool muted;
        const char* symbol;
    } cases[] = {
        {Level::volume, 0.5, false, "speaker.wave.2.fill"},  {Level::volume, 0.001, false, "speaker.slash.fill"},
        {Level::volume, 0.34, false, "speaker.wave.2.fill"}, {Level::volume, 0.2, false, "speaker.wave.1.fill"},
        {Level::volume, 0.67, false, "speaker.wave.3.fill"}, {Level::volume, 0.8, true, "speaker.slash.fill"},
        {Level::brightness, 0.5, false, "sun.max.fill"},     {Level::brightness, 0.49, false, "sun.min.fill"},
        {Level::brightness, 0.0, true, "sun.min.fill"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BandPresenter::levelSymbol(c.kind, c.value, c.muted), c.symbol) << c.value;
    // A kind given as text that is not matched, here with a capital V, yields an empty symbol
    // instead of falling back to some default.
    EXPECT_EQ(BandPresenter::levelSymbol(QStringLiteral("Volume"), 0.5, false), "");
}

TEST(BandPresenter, ToastFaceForEveryCase)
{
    const QUrl shot = QUrl::fromLocalFile(QStringLiteral("/tmp/shot.png"));
    // Percentages go in as whole numbers and come out twice: 7 becomes the text "7%" and the
    // battery level 0.07. A muted volume of 0.8 draws its bar at 0, so the bar agrees with the
    // slashed speaker. The default toast in the last row has no pieces on either side.
    const struct {
        NotchToast toast;
        QStringList leading;
        QStringList trailing;
        double spacing;
    } cases[] = {
        {NotchToast::battery(7),
         {"label:Low Battery/white"},
         {"label:7%/N.destructive", "battery:0.07/N.destructive"},
         6},
        {NotchToast::charging(64), {"label:Charging/white"}, {"label:64%/N.join", "battery:0.64/N.join"}, 6},
        {NotchToast::bluetooth("Buds", "airpodspro", true, 80), {"symbol:airpodspro/white"}, {"ring:0.8/white"}, 0},
        {NotchToast::bluetooth("Buds", "airpodspro", false, 80),
         {"symbol:airpodspro/N.muted"},
         {"label:Disconnected/N.muted"},
         0},
        {NotchToast::capsLock(true), {"symbol:capslock.fill/N.join"}, {"label:On/N.join"}, 0},
        {NotchToast::capsLock(false), {"symbol:capslock/N.muted"}, {"label:Off/N.muted"}, 0},
        {NotchToast::level(Level::volume, 0.5, false), {"symbol:speaker.wave.2.fill/white"}, {"levelBar:0.5/white"}, 0},
        {NotchToast::level(Level::volume, 0.8, true), {"symbol:speaker.slash.fill/white"}, {"levelBar:0/white"}, 0},
        {NotchToast::network(true, true), {"symbol:wifi/N.highlight"}, {"label:Online/white"}, 0},
        {NotchToast::network(true, false), {"symbol:network/N.highlight"}, {"label:Online/white"}, 0},
        {NotchToast::network(false, true), {"symbol:wifi.slash/N.muted"}, {"label:Offline/N.muted"}, 0},
        {NotchToast::lowPower(true), {"label:Low Power/white"}, {"label:On/Accent.attention"}, 6},
        {NotchToast::lowPower(false), {"label:Low Power/white"}, {"label:Off/N.muted"}, 6},
        {NotchToast::display("Studio", true), {"symbol:display/white"}, {"label:Studio/white"}, 0},
        {NotchToast::display("Studio", false),
         {"symbol:display.trianglebadge.exclamationmark/N.muted"},
         {"label:Disconnected/N.muted"},
         0},
        {NotchToast::silent(true), {"symbol:bell.slash.fill/N.destructive"}, {"label:Silent/N.destructive"}, 0},
        {NotchToast::silent(false), {"symbol:bell.fill/white"}, {"label:Sound On/white"}, 0},
        {NotchToast::capture(shot, true),
         {"symbol:record.circle.fill/N.destructive"},
         {"label:Saved/N.muted", "capture:/white"},
         8},
        {NotchToast::capture(shot, false),
         {"symbol:camera.viewfinder/white"},
         {"label:Saved/N.muted", "capture:/white"},
         8},
        {NotchToast::unlocked(), {"unlock:/white"}, {"label:Unlocked/N.muted"}, 0},
        {NotchToast::fullyCharged(), {"label:Charged/white"}, {"label:100%/N.join", "battery:1/N.join"}, 6},
        {NotchToast(), {}, {}, 0},
    };
    for (const auto& c : cases) {
        // The false asks for the plain band rather than the panel style, so even the level toasts
        // in the table must stay on the two sides and leave levelRow unset.
        const ToastFace face = BandPresenter::toastFace(c.toast, false, 90);
        EXPECT_EQ(describe(face.leading), c.leading) << c.toast.description().toStdString();
        EXPECT_EQ(describe(face.trailing), c.trailing) << c.toast.description().toStdString();
        EXPECT_EQ(face.trailingSpacing, c.spacing) << c.toast.description().toStdString();
        EXPECT_FALSE(face.levelRow);
    }
}

TEST(BandPresenter, ToastDetails)
{
    // Ring: no level means a full ring with a tick and the bare name as tooltip.
    const BandPiece none = BandPresenter::toastFace(NotchToast::bluetooth("Buds", "x", true), false, 60).trailing.at(0);
    EXPECT_FALSE(none.hasLevel);
    EXPECT_EQ(none.toolTip, "Buds");
    const BandPiece eighty =
        BandPresenter::toastFace(NotchToast::bluetooth("Buds", "x", true, 80), false, 60).trailing.at(0);
    // The tooltip gains the percentage when a level is known, from the same 80 that gives the ring
    // its 0.8.
    EXPECT_EQ(eighty.toolTip, "Buds: 80%");

    // Names are cut at the side width less 14, never below 0.
    EXPECT_EQ(BandPresenter::toastFace(NotchToast::display("A long name", true), false, 150).trailing.at(0).maxWidth,
              136);
    // Here 10 - 14 would be -4, so the limit stops at 0; the wider case above gives 150 - 14 =
    // 136.
    EXPECT_EQ(BandPresenter::toastFace(NotchToast::bluetooth("B", "x", false), false, 10).trailing.at(0).maxWidth, 0);

    // Effects: replace for caps lock and levels, bounce for silent, variable colour only while online.
    EXPECT_EQ(BandPresenter::toastFace(NotchToast::capsLock(true), false, 60).leading.at(0).effect, "replace");
    EXPECT_EQ(BandPresenter::toastFace(NotchToast::silent(true), false, 60).leading.at(0).effect, "bounce");
    EXPECT_EQ(BandPresenter::toastFace(NotchToast::network(true, true), false, 60).leading.at(0).effect,
              "variableColor");
    EXPECT_EQ(BandPresenter::toastFace(NotchToast::network(false, true), false, 60).leading.at(0).effect, "");

    // The panel style moves a level toast into the row under the band.
    const ToastFace panel = BandPresenter::toastFace(NotchToast::level(Level::volume, 0.8, true), true, 84);
    EXPECT_TRUE(panel.levelRow);
    // Both sides have to be empty in this style, or the level would appear in the band and again
    // in the row below it.
    EXPECT_TRUE(panel.leading.isEmpty());
    EXPECT_TRUE(panel.trailing.isEmpty());
    EXPECT_EQ(panel.levelSymbol, "speaker.slash.fill");
    // Mute is applied here as well: the toast carries 0.8, but the row receives 0.
    EXPECT_EQ(panel.levelValue, 0);
    // The panel style affects level toasts; a battery toast keeps its place in the band even when
    // the flag is true.
    EXPECT_FALSE(BandPresenter::toastFace(NotchToast::battery(5), true, 60).levelRow);
}

TEST(BandPresenter, BandKeyKeepsLevelStepsAndReplacesOtherToasts)
{
    const NotchToast none;
    // The toast does not enter the key of another band kind, so "music" comes back unchanged.
    EXPECT_EQ(BandPresenter::bandKey("music", none), "music");
    EXPECT_EQ(BandPresenter::bandKey("toast", none), "toast-");
    // Value and mute are both absent from a level's key. Going from 0.2 to a muted 0.9 therefore
    // keeps the same key, and whatever is keyed on it can update in place instead of being
    // swapped.
    EXPECT_EQ(BandPresenter::bandKey("toast", NotchToast::level(Level::volume, 0.2, false)),
              BandPresenter::bandKey("toast", NotchToast::level(Level::volume, 0.9, true)));
    EXPECT_EQ(BandPresenter::bandKey("toast", NotchToast::level(Level::brightness, 0.2, false)),
              "toast-level-brightness");
    // Two battery toasts that differ in their percentage get different keys, so the second counts
    // as a new toast.
    EXPECT_NE(BandPresenter::bandKey("toast", NotchToast::battery(10)),
              BandPresenter::bandKey("toast", NotchToast::battery(5)));
}

TEST(BandPresenter, SoonestTimerAndItsFace)
{
    Testing::FakeClock clock;
    const QDateTime now = clock.now();
    // A running timer has no stored remainder, so its time left comes from the end date. Going
    // through milliseconds keeps fractions of a second.
    auto running = [&](double left, double total = 60) {
        return CountdownTimer{now.addMSecs(qint64(left * 1000)), {}, total};
    };
    // The end date lies 999 s ahead on purpose: a paused timer must be read from its stored
    // remainder, and using the date by mistake would give a visibly wrong answer.
    auto paused = [&](double left, double total = 60) { return CountdownTimer{now.addSecs(999), left, total}; };

    // The result is an index into the list, or nothing for an empty list. With 30, 10 and a paused
    // 5 the answer is 2, and on a tie the earlier timer wins.
    const struct {
        QList<CountdownTimer> timers;
        std::optional<qsizetype> soonest;
    } cases[] = {
        {{}, std::nullopt},
        {{running(30), running(10)}, 1},
        {{running(30), running(10), paused(5)}, 2},
        {{running(10), running(10)}, 0},
        {{running(-20), running(3)}, 0}, // overdue counts as 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(BandPresenter::soonest(c.timers, now), c.soonest);

    // The text and ring read the ticker time; the choice reads the current time.
    const TimerFace face = BandPresenter::timerFace({running(30), running(10, 40)}, false, now, now);
    EXPECT_TRUE(face.hasTimer);
    EXPECT_EQ(face.text, "0:10");
    EXPECT_DOUBLE_EQ(face.fraction, 0.25);
    EXPECT_FALSE(face.paused);
    const TimerFace stopped = BandPresenter::timerFace({paused(5, 0)}, false, now, now);
    EXPECT_TRUE(stopped.paused);
    EXPECT_EQ(stopped.fraction, 0); // no length: an empty ring
    EXPECT_EQ(stopped.text, "0:05");

    // Ringing replaces the countdown with "Done" although the timer still has 10 s left. The face
    // is kept because its beat is the starting point for the comparison at the end of the test.
    const TimerFace ringing = BandPresenter::timerFace({running(10)}, true, now, now);
    EXPECT_TRUE(ringing.ringing);
    EXPECT_EQ(ringing.text, "Done");
    EXPECT_FALSE(BandPresenter::timerFace(QList<CountdownTimer>{}, false, now, now).hasTimer);

    // The bell's beat changes every 1.5 s.
    EXPECT_EQ(BandPresenter::timerFace({}, true, now.addMSecs(1500), now).beat - ringing.beat, 1);
}

TEST(BandPresenter, TimerFaceReadsMapsFromQml)
{
    Testing::FakeClock clock;
    const QDateTime now = clock.now();
    // The first map has no "pausedRemaining" and counts as running with 90 s left. The second is
    // paused at 42.3 s, which is less, so it is the one shown, whatever its end date says.
    const QVariantList timers{
        QVariantMap{{"endDate", now.addSecs(90)}, {"total", 120.0}},
        QVariantMap{{"endDate", now.addSecs(500)}, {"pausedRemaining", 42.3}, {"total", 100.0}},
    };
    // The presenter is given the clock's address, so the clock is declared first and outlives it.
    const BandPresenter presenter(&clock);
    const TimerFace face = presenter.timerFace(timers, false, now);
    EXPECT_EQ(face.text, "0:43");
    EXPECT_TRUE(face.paused);
    // The text rounds 42.3 s up to 0:43, but the ring uses the unrounded value: 42.3 / 100 =
    // 0.423.
    EXPECT_DOUBLE_EQ(face.fraction, 0.423);
}

TEST(BandPresenter, EqualizerHeights)
{
    const QList<double> levels{0, 0.5, 1, 0, 0, 0};
    // The fixed heights used when the bars stand still. They do not depend on the time, which is
    // why 12.3 s is passed in both cases that expect them.
    const QList<double> rest{16, 7, 11, 14, 3, 13};
    // Live levels map to 2 + 14 * level: 0 gives 2, 0.5 gives 9 and 1 gives 16.
    EXPECT_EQ(Equalizer::heights(levels, true, true, false, 0), (QList<double>{2, 9, 16, 2, 2, 2}));
    EXPECT_EQ(Equalizer::heights(levels, true, false, false, 12.3), rest);
    EXPECT_EQ(Equalizer::heights({}, false, true, true, 12.3), rest);
    // A short list from a live source reads as silence past its end.
    EXPECT_EQ(Equalizer::heights({1}, true, true, false, 0).at(5), 2);

    // Without live levels the bars follow a sine with a different phase and speed for each index.
    // Bar 0 at 2 s is |sin(4.2)| * 13 + 3, about 14.33. The absolute value keeps the result
    // between 3 and 16.
    const QList<double> idle = Equalizer::heights({}, false, true, false, 2.0);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(idle[i], std::abs(std::sin(1.7 * i + (0.63 * i + 2.1) * 2.0)) * 13 + 3, 1e-9);
        EXPECT_GE(idle[i], 3);
        EXPECT_LE(idle[i], 16);
    }
    // Seconds are counted from the start of 2001 in UTC, so one minute past midnight gives 60.
    EXPECT_DOUBLE_EQ(Equalizer::referenceSeconds(QDateTime(QDate(2001, 1, 1), QTime(0, 1), Qt::UTC)), 60);
}

TEST(BandPresenter, IndicatorGeometry)
{
    EXPECT_EQ(BandPresenter::ringArc(0.75), 0.75);
    // The hand angle is a whole turn times the level, given as the equivalent angle: 0.75 * 360 =
    // 270, which is -90.
    EXPECT_EQ(BandPresenter::ringHand(0.75), -90);
    EXPECT_EQ(BandPresenter::ringArc(1.2), 1);
    // The arc stops at a full circle but the hand carries on: 1.2 turns leave 0.2 * 360 = 72
    // degrees past the top-up.
    EXPECT_NEAR(BandPresenter::ringHand(1.2), 72, 1e-9);
    EXPECT_EQ(BandPresenter::ringArc(-0.5), 0);

    // One percent of 100 would be 1 wide, so the fill is raised to its minimum of 6. The upper
    // limit is the track's own width.
    EXPECT_EQ(BandPresenter::levelFill(0.01, 100), 6);
    EXPECT_EQ(BandPresenter::levelFill(-1, 100), 6);
    EXPECT_EQ(BandPresenter::levelFill(2, 100), 100);
    EXPECT_EQ(BandPresenter::levelFill(0.5, 60), 30);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A full battery is 25 wide and the least fill is 4, so 0.1 gives 4 rather than 2.5. NaN has
    // its own row because comparisons with it are false, and a plain clamp could let it through.
    const std::pair<double, double> battery[] = {{0, 4}, {0.1, 4}, {0.5, 12.5}, {1.2, 25}, {nan, 4}, {-3, 4}, {1, 25}};
    for (const auto& [level, width] : battery)
        EXPECT_EQ(BandPresenter::batteryFill(level), width) << level;

    // The limits belong to the upper band: exactly 0.15 has already left the destructive tone, and
    // exactly 0.3 has left the timer tone.
    const std::pair<double, const char*> ring[] = {
        {0.1, "N.destructive"}, {0.15, "N.timer"}, {0.29, "N.timer"}, {0.3, "N.join"}};
    for (const auto& [level, tone] : ring)
        EXPECT_EQ(BandPresenter::levelRingTone(true, level), tone) << level;
    // With no known level the number is ignored: a 0 must not look like an empty battery, so the
    // ring is full and in the joined tone.
    EXPECT_EQ(BandPresenter::levelRingTone(false, 0), "N.join");
    EXPECT_EQ(BandPresenter::levelRingTarget(false, 0), 1);

    // The swing shrinks as the fraction grows: a twelfth past 3 it is 5 * 11/12, about 4.58. It
    // approaches 0 just before 4 and is 0 at 4, so there is no jump at the whole number.
    EXPECT_NEAR(BandPresenter::shakeOffset(3 + 1.0 / 12), 5.0 * 11 / 12, 1e-9);
    EXPECT_NEAR(BandPresenter::shakeOffset(4), 0, 1e-9);
    EXPECT_NEAR(BandPresenter::shakeOffset(3.999999), 0, 1e-4);

    // In these three tiles the last number equals the larger of the first two.
    EXPECT_EQ(BandPresenter::artworkTile("music"), (ArtworkTile{26, 26, 6, 26}));
    EXPECT_EQ(BandPresenter::artworkTile("video"), (ArtworkTile{36, 20, 6, 36}));
    EXPECT_EQ(BandPresenter::artworkTile("movie"), (ArtworkTile{18, 26, 4, 26}));

    // The cell is the side less 6, so 42 gives 36, while 4 stops at 0 instead of going to -2.
    EXPECT_EQ(BandPresenter::sideCell(42), 36);
    EXPECT_EQ(BandPresenter::sideCell(4), 0);
    EXPECT_EQ(BandPresenter::stackInset(true, true), 14);
    EXPECT_EQ(BandPresenter::stackInset(false, false), 0);
}

} // namespace
