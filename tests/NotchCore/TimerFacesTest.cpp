/*
 * Checks what the timer view shows and says: which face is chosen, the texts on it, the setup face
 * with its typed draft, and the answers given for starting and cancelling. chooseFace works on the
 * timers and the ringing one as they stand at a given time and points into what it was given.
 * TimerSetup holds a length and, while editing, a draft that replaces it only once taken. The
 * answers are checked against TimerBook, so that what is promised is also what the store does.
 */
#include "NotchCore/Locale.h"
#include "NotchCore/TimerActions.h"
#include "NotchCore/TimerFaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace NotchCore;

namespace {

SteadyTime at(double seconds)
{
    return SteadyTime(seconds);
}

CountdownTimer running(const char* id, double endsAt)
{
    return CountdownTimer{id, "Tea", 600, at(endsAt), std::nullopt};
}

CountdownTimer paused(const char* id, double left)
{
    // The end time lies at 0 and plays no part, since a timer with a frozen rest is measured by
    // that rest alone.
    return CountdownTimer{id, "5:00 timer", 300, at(0), left};
}

// A setup face whose length was typed in.
TimerSetup setupAt(const char* typed)
{
    TimerSetup setup;
    // Editing has to begin before the draft is set, because a commit outside editing changes
    // nothing.
    setup.beginEditing();
    setup.setDraft(typed);
    setup.commitDraft();
    return setup;
}

} // namespace

TEST(TimerFaces, FaceChoice)
{
    const std::vector<CountdownTimer> none;
    EXPECT_EQ(chooseFace(none, std::nullopt, at(0)).face, TimerFace::setup);
    EXPECT_EQ(chooseFace(none, std::nullopt, at(0)).timer, nullptr);

    // The paused one counts with its frozen time: 50 s left beats 100 s left.
    const std::vector<CountdownTimer> two = {running("r", 100), paused("p", 50)};
    auto choice = chooseFace(two, std::nullopt, at(0));
    EXPECT_EQ(choice.face, TimerFace::running);
    // The choice points at the element in the caller's list, not at a copy, so the list must
    // outlive the choice and stay unchanged meanwhile.
    EXPECT_EQ(choice.timer, &two[1]);
    EXPECT_EQ(choice.others, 1);
    EXPECT_EQ(TimerTexts::runningLabel(choice.timer->label, choice.others), "Timer +1");
    // Later the running one has less left.
    EXPECT_EQ(chooseFace(two, std::nullopt, at(60)).timer, &two[0]);
    // On a tie the earlier in the list wins; timers past their end count as 0 left.
    const std::vector<CountdownTimer> tie = {running("a", 10), running("b", 5), running("c", 3)};
    // At 20 all three have ended and count as 0, so a wins although c ended first.
    EXPECT_EQ(chooseFace(tie, std::nullopt, at(20)).timer, &tie[0]);

    // A ringing timer takes the face whatever else is running, and the pointer then leads into
    // this optional.
    const std::optional<CountdownTimer> ringing = running("ring", 0);
    choice = chooseFace(two, ringing, at(0));
    EXPECT_EQ(choice.face, TimerFace::ringing);
    EXPECT_EQ(choice.timer, &*ringing);
}

TEST(TimerFaces, Texts)
{
    // A label that ends in a blank and "timer" is shortened to "Timer", and that includes a chosen
    // one such as "Egg timer". The word alone has no blank before it and stays as it is. The count
    // is added only when there are others.
    const std::tuple<const char*, int, const char*> labels[] = {
        {"5:00 timer", 0, "Timer"}, {"1:02:05 timer", 2, "Timer +2"}, {"Tea", 1, "Tea +1"},
        {"Tea", 0, "Tea"},          {"timer", 0, "timer"},            {"Egg timer", 0, "Timer"},
    };
    for (const auto& [label, others, text] : labels)
        EXPECT_EQ(TimerTexts::runningLabel(label, others), text) << label;
    EXPECT_EQ(TimerTexts::restartHelp(90), "Start 1:30 again");
    EXPECT_EQ(TimerTexts::restartHelp(300), "Start 5:00 again");
}

TEST(TimerSetup, Steps)
{
    struct Case {
        const char* start;
        int minus;
        int plus;
    };
    // Steps are 60 s up to 5:00 and 300 s beyond it; at 5:00 itself minus takes 60 and plus adds
    // 300. Minus stops at 60, so 1:30 gives 60 and not 30, but a length already below that, such
    // as 0:30, is left alone and not raised. Plus stops at 86399, one second short of a day.
    const Case cases[] = {
        {"5:00", 240, 600},     {"10:00", 300, 900},   {"1:30", 60, 150},     {"6:00", 60, 660},
        {"0:30", 30, 90},       {"1:00", 60, 120},     {"4:59", 239, 359},    {"23:59:59", 86099, 86399},
        {"23:58:00", 85980, 86399},
    };
    for (const Case& c : cases) {
        TimerSetup down = setupAt(c.start), up = setupAt(c.start);
        down.minus();
        up.plus();
        EXPECT_EQ(down.seconds(), c.minus) << c.start;
        EXPECT_EQ(up.seconds(), c.plus) << c.start;
    }
}

TEST(TimerSetup, TypingADraft)
{
    struct Case {
        const char* typed;
        int seconds;
        const char* caption;
    };
    // A bare number means minutes, so "30" is 1800 s. Text without a positive length leaves the
    // earlier 300 s standing, and 99:99:99 is cut to 86399.
    const Case cases[] = {
        {"27:30", 1650, "27 minutes 30 seconds"},
        {"1h 5m", 3900, "1 hour 5 minutes"},
        {"30", 1800, "30 minutes"},
        {"abc", 300, "5 minutes"},
        {"0", 300, "5 minutes"},
        {"-3", 300, "5 minutes"},
        {"99:99:99", 86399, "23 hours 59 minutes 59 seconds"},
        {"0:0.5", 1, "1 second"},
    };
    for (const Case& c : cases) {
        const TimerSetup setup = setupAt(c.typed);
        EXPECT_FALSE(setup.isEditing()) << c.typed;
        EXPECT_EQ(setup.seconds(), c.seconds) << c.typed;
        EXPECT_EQ(setup.caption(), c.caption) << c.typed;
    }

    TimerSetup setup;
    EXPECT_EQ(setup.seconds(), 300);
    EXPECT_EQ(setup.timeText(), "5:00");
    setup.beginEditing();
    // The draft opens with the current length as text, so typing begins from what is shown.
    EXPECT_EQ(setup.draft(), "5:00");
    EXPECT_EQ(setup.caption(), TimerSetup::kEditingCaption);
    setup.setDraft("45:00");
    setup.cancelEditing();
    EXPECT_FALSE(setup.isEditing());
    EXPECT_EQ(setup.seconds(), 300) << "Escape drops the draft";
    setup.commitDraft();
    EXPECT_EQ(setup.seconds(), 300) << "nothing to take once typing ended";

    // Minus, plus and start take the draft first; a preset drops it.
    setup.beginEditing();
    setup.setDraft("10:00");
    // The draft of 600 is taken first and then lowered by 300. Had it been ignored, the old 300
    // would have become 240.
    setup.minus();
    EXPECT_EQ(setup.seconds(), 300);
    // Minus took the draft and ended the editing, so it must begin again before the next draft.
    setup.beginEditing();
    setup.setDraft("2:00");
    EXPECT_EQ(setup.startSeconds(), 120);
    setup.beginEditing();
    setup.setDraft("2:00");
    // Twenty minutes are 1200 s; the typed 2:00 is lost.
    setup.pick(20);
    EXPECT_FALSE(setup.isEditing());
    EXPECT_EQ(setup.seconds(), 1200);
}

TEST(TimerSetup, PresetSelectionAndDividers)
{
    TimerSetup setup;
    setup.pick(10);
    EXPECT_EQ(setup.seconds(), 600);
    EXPECT_EQ(setup.selectedMinutes(), 10);
    // Presets 1 5 [10] 20 30 60: the dividers on both sides of 10 go.
    const bool withTen[] = {false, true, false, false, true, true};
    // Divider i stands before preset i, so 10 at index 2 hides dividers 2 and 3. Index 0 has no
    // preset before it and shows none.
    for (std::size_t i = 0; i < TimerSetup::kPresets.size(); ++i)
        EXPECT_EQ(setup.dividerVisible(i), withTen[i]) << i;

    setup = setupAt("10:30");
    // 630 s is no whole preset, so nothing is selected and the dividers between presets all show.
    EXPECT_EQ(setup.selectedMinutes(), -1);
    for (std::size_t i = 1; i < TimerSetup::kPresets.size(); ++i)
        EXPECT_TRUE(setup.dividerVisible(i)) << i;

    setup.pick(60);
    EXPECT_EQ(setup.selectedMinutes(), 60);
    EXPECT_FALSE(setup.dividerVisible(5));
    EXPECT_TRUE(setup.dividerVisible(4));
}

TEST(TimerActions, StartAnswers)
{
    // The lengths are spelled out by locale, so the English texts below need a fixed one. The
    // German call further down names its own.
    ASSERT_TRUE(setCurrentLocale("en_US"));
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // Anything under 1 s is too short here, NaN included, although the store itself would take 0.3
    // s. Infinity and finite lengths past the limit share one answer.
    const std::pair<double, std::optional<std::string_view>> refusals[] = {
        {0.5, TimerActions::kTooShort}, {0, TimerActions::kTooShort},    {-60, TimerActions::kTooShort},
        {std::nan(""), TimerActions::kTooShort}, {-kInf, TimerActions::kTooShort},
        {kInf, TimerActions::kTooLong}, {1e300, TimerActions::kTooLong}, {1e10, TimerActions::kTooLong},
        {1, std::nullopt},              {5400, std::nullopt},           {TimerRules::kLongestTimer, std::nullopt},
    };
    for (const auto& [seconds, answer] : refusals) {
        EXPECT_EQ(TimerActions::refusal(seconds), answer) << seconds;
        // What is not refused here is what the store takes.
        if (!answer) {
            EXPECT_TRUE(TimerBook().start(at(0), seconds, std::nullopt, "id")) << seconds;
        }
    }

    EXPECT_EQ(TimerActions::startAnswer(1, true), "1 second timer started.");
    EXPECT_EQ(TimerActions::startAnswer(300, true), "5 minutes timer started.");
    EXPECT_EQ(TimerActions::startAnswer(5400, true), "1 hour, 30 minutes timer started.");
    EXPECT_EQ(TimerActions::startAnswer(3725, true), "1 hour, 2 minutes, 5 seconds timer started.");
    EXPECT_EQ(TimerActions::startAnswer(5400, true, "de_DE"), "1 Stunde, 30 Minuten timer started.");
    // A length the locale cannot spell is "Timer"; a start that did not happen never says it did.
    EXPECT_EQ(TimerActions::startAnswer(1e13, true), "Timer timer started.");
    // The second argument says whether the store took the timer; with false the length does not
    // matter.
    EXPECT_EQ(TimerActions::startAnswer(300, false), TimerActions::kNotStarted);
}

TEST(TimerActions, CancelAnswers)
{
    TimerBook book;
    for (const char* id : {"a", "b", "c"})
        book.start(at(0), 60, std::nullopt, id);
    book.ring(at(0), running("ringing", 0));
    // As the action does it: count, then cancel each in list order.
    const auto cancelAll = [&book] {
        // This must be a copy, because cancel removes from the book's own list and would upset a
        // loop running over it.
        const auto timers = book.timers();
        for (const auto& t : timers)
            book.cancel(t.id);
        return static_cast<int>(timers.size());
    };
    EXPECT_EQ(TimerActions::cancelAnswer(cancelAll()), "Cancelled.");
    EXPECT_TRUE(book.timers().empty());
    // The list is now empty, so the count is 0; the ringing timer is not counted.
    EXPECT_EQ(TimerActions::cancelAnswer(cancelAll()), "No timers are running.");
    EXPECT_TRUE(book.ringing()) << "the ringing goes on";
}
