/*
 * Checks how wide the areas beside the notch become for toasts, timers and agent words. Most cases
 * use a fake measurer with a fixed width per character, so the expected numbers can be worked out
 * by hand. The same functions are reached directly through BandWidths and by kind through
 * ClosedActivity::earWidth, where no value means that the kind asks for no width. The last test
 * switches to the Qt measurer and checks relations between real font widths.
 */
#include "Notch/BandWidths.h"
#include "Notch/ClosedActivity.h"

#include "FakeTextMeasurer.h"

#include <gtest/gtest.h>

#include <QFontInfo>

namespace {

using LK = NotchToast::LevelKind;

// With the fake measurer a toast character is 6.7 wide, a timer one 8.1 and an agent one 6.58.
TEST(BandWidths, ToastEarsFromMeasuredContent)
{
    Testing::FakeTextMeasurer measurer;
    // The text rows fit the wider side plus 20, rounded up: "Low Battery" is 11 * 6.7 = 73.7, so
    // 94, and "Disconnected" is 80.4, so 101. The name of 40 letters would need 268 and is held at
    // 150.
    struct Row {
        NotchToast toast;
        double ear;
    } rows[] = {
        {NotchToast::battery(5), 94}, // "Low Battery" beats "5%" + glyph
        {NotchToast::charging(100), 82}, // "100%" + glyph beats "Charging"
        {NotchToast::bluetooth("Buds", "earbuds", true, 50), 46},
        {NotchToast::bluetooth("Buds", "earbuds", false), 101},
        {NotchToast::capsLock(false), 46},
        {NotchToast::level(LK::brightness, 1.0, false), 84},
        {NotchToast::network(true, true), 61},
        {NotchToast::network(false, false), 67},
        {NotchToast::lowPower(false), 81},
        {NotchToast::display(QString(40, QLatin1Char('W')), true), 150},
        {NotchToast::display("Studio Display", false), 101},
        {NotchToast::display("TV", true), 42},
        {NotchToast::silent(true), 61},
        {NotchToast::silent(false), 74},
        {NotchToast::capture(QUrl("file:///tmp/a.mov"), true), 98},
        {NotchToast::unlocked(), 74},
        {NotchToast::fullyCharged(), 82},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.toast.description().toStdString());
        EXPECT_DOUBLE_EQ(BandWidths::toastEar(row.toast, measurer), row.ear);
    }
}

TEST(BandWidths, AgentEarIsNeverBelowNinetyNine)
{
    Testing::FakeTextMeasurer measurer;
    // These fit the text plus 54, rounded up: 8 * 6.58 + 54 = 106.64 gives 107. An empty word
    // would come to 54, so the minimum of 99 applies.
    EXPECT_DOUBLE_EQ(BandWidths::agentEar("Thinking", measurer), 107);
    EXPECT_DOUBLE_EQ(BandWidths::agentEar("Needs input", measurer), 127);
    EXPECT_DOUBLE_EQ(BandWidths::agentEar("", measurer), 99);
}

TEST(BandWidths, TimerTextFollowsTheTimerWithTheLeastTimeLeft)
{
    const QDateTime now(QDate(2026, 3, 2), QTime(9, 0));
    const auto running = [&](qint64 ms) { return BandTimer{now.addMSecs(ms), std::nullopt}; };
    // The end date is already 100 s past, so reading it instead of the stored remainder would give
    // 0:00.
    const auto paused = [&](double left) { return BandTimer{now.addSecs(-100), left}; };
    // No text and "Done" are different results: without timers the optional is empty, but ringing
    // gives "Done" even with an empty list. In the hours row, 3725 s splits into 3600 + 2 * 60 +
    // 5.
    struct Row {
        const char* what;
        bool ringing;
        QList<BandTimer> timers;
        std::optional<QString> text;
    } rows[] = {
        {"no timer", false, {}, std::nullopt},
        {"ringing beats a running timer", true, {running(5000)}, QStringLiteral("Done")},
        {"ringing alone", true, {}, QStringLiteral("Done")},
        {"42.3 s rounds up", false, {running(42300)}, QStringLiteral("0:43")},
        {"the shorter of two", false, {running(30000), running(10000)}, QStringLiteral("0:10")},
        {"a paused timer takes part", false, {running(30000), paused(5)}, QStringLiteral("0:05")},
        {"an overdue timer counts as zero", false, {running(-9000), running(10000)}, QStringLiteral("0:00")},
        {"hours", false, {running(3725000)}, QStringLiteral("1:02:05")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(BandWidths::timerText(row.ringing, row.timers, now), row.text);
    }
    // Rounding up happens before the split into units, so 59.01 s becomes 60 s and reads 1:00
    // rather than 0:60.
    EXPECT_EQ(BandWidths::countdown(59.01), "1:00");
    EXPECT_EQ(BandWidths::countdown(3599.5), "1:00:00");
}

TEST(BandWidths, SideWidthByKind)
{
    Testing::FakeTextMeasurer measurer;
    const QDateTime now(QDate(2026, 3, 2), QTime(9, 0));
    ClosedInputs in;
    in.notchCount = 2;
    in.timerNow = now;
    // 3643 s reads "1:00:43", seven characters at 8.1 each. That is 56.7, and the expected 77 fits
    // 20 more, rounded up.
    in.timers = {BandTimer{now.addSecs(3643), std::nullopt}};
    in.agentPhaseWord = "Reading";

    EXPECT_EQ(ClosedActivity::earWidth(in, NotchState::Closed::timer, std::nullopt, measurer), 77.0); // "1:00:43"
    EXPECT_EQ(ClosedActivity::earWidth(in, NotchState::Closed::agent, std::nullopt, measurer),
              BandWidths::agentEar("Reading", measurer));
    for (NotchState::Closed kind : {NotchState::Closed::idle, NotchState::Closed::music, NotchState::Closed::event})
        EXPECT_EQ(ClosedActivity::earWidth(in, kind, std::nullopt, measurer), std::nullopt)
            << NotchState::toString(kind).toStdString();
    // A muted volume of 0 gets the same 84 as full brightness in the table above, so the band does
    // not change width while a level moves.
    EXPECT_EQ(ClosedActivity::earWidth(in, NotchState::Closed::toast, NotchToast::level(LK::volume, 0, true), measurer),
              84.0);

    // Each variant is a copy with one field changed, so a missing width can be put down to that
    // field.
    ClosedInputs noTimers = in;
    noTimers.timers.clear();
    EXPECT_EQ(ClosedActivity::earWidth(noTimers, NotchState::Closed::timer, std::nullopt, measurer), std::nullopt);

    ClosedInputs noNotches = in;
    noNotches.notchCount = 0;
    EXPECT_EQ(ClosedActivity::earWidth(noNotches, NotchState::Closed::timer, std::nullopt, measurer), std::nullopt);
    // A toast still gets its width when the notch count is 0, unlike the timer just above.
    EXPECT_EQ(ClosedActivity::earWidth(noNotches, NotchState::Closed::toast, NotchToast::unlocked(), measurer), 74.0);
}

TEST(QtTextMeasurer, MeasuresWithInterAndTheGivenStyle)
{
    Platform::QtTextMeasurer qt;
    // QFontInfo reports the font that was really found. Stopping here avoids measuring with a
    // substitute font.
    ASSERT_EQ(QFontInfo(Platform::QtTextMeasurer::font(BandWidths::toastStyle())).family(), "Inter");

    const auto timer = BandWidths::timerStyle();
    EXPECT_GT(qt.width("0:43", timer), 0);
    // Digits must be equally wide, or the band would shift as the countdown runs.
    EXPECT_DOUBLE_EQ(qt.width("1:11", timer), qt.width("0:48", timer));

    auto loose = timer;
    loose.kerning = 0;
    // The timer style tightens each character by 0.4, so the four letters of "Done" come out 1.6
    // wider without it.
    EXPECT_NEAR(qt.width("Done", loose) - qt.width("Done", timer), 4 * 0.4, 0.05);

    auto regular = BandWidths::toastStyle();
    regular.weight = QFont::Normal;
    EXPECT_GT(qt.width("Low Battery", BandWidths::toastStyle()), qt.width("Low Battery", regular));

    for (const char* word : {"Thinking", "Reading", "Writing", "Running", "Needs input", "Finished"})
        EXPECT_GE(BandWidths::agentEar(word, qt), 99) << word;
    EXPECT_GE(BandWidths::toastEar(NotchToast::bluetooth("Buds", "earbuds", true), qt), 42);
}

} // namespace
