/*
 * Checks the countdown store and the rules that read a timer's length from text. A started timer
 * is appended to the list, tick removes and returns those that have ended, and the caller hands
 * these to ring, which holds one ringing timer apart from the list. Time is passed into the calls
 * that need it, so the tests move the clock by hand and never wait. Operations that can be refused
 * report it through an empty optional or false.
 */
#include "NotchCore/TimerBook.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace NotchCore;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

SteadyTime at(double seconds)
{
    return SteadyTime(seconds);
}

// Fresh ids as the application's UUIDs would be: never reused.
std::string newId()
{
    // The counter is static, so it runs on across the tests of one process and no two timers in a
    // book share an id.
    static int next = 0;
    return "id-" + std::to_string(++next);
}

} // namespace

TEST(TimerBook, StartRefusesLengthsThatAreNoTimer)
{
    TimerBook book;
    // NaN needs its own attention: each ordered comparison with it is false, so a plain test for
    // seconds <= 0 would let it through.
    for (double bad : {0.0, -5.0, -kInf, std::nan(""), kInf, 1e300, TimerRules::kLongestTimer * 1.01})
        EXPECT_FALSE(book.start(at(0), bad, std::nullopt, newId())) << bad;
    EXPECT_TRUE(book.timers().empty());

    // The limit itself is still allowed; 1.01 times the limit above is not.
    ASSERT_TRUE(book.start(at(0), TimerRules::kLongestTimer, "Long", newId()));
    EXPECT_EQ(book.timers().back().remaining(at(0)), TimerRules::kLongestTimer);
}

TEST(TimerBook, LabelsOfNewTimers)
{
    struct Case {
        double seconds;
        std::optional<std::string_view> label;
        const char* expected;
    };
    // An empty label counts as none, but one of blanks is kept as it is. A made-up label shows
    // whole seconds rounded up, so 0.3 s reads 0:01 instead of 0:00, while the total stays 0.3.
    const Case cases[] = {
        {300, std::nullopt, "5:00 timer"},
        {300, "", "5:00 timer"},
        {3725, std::nullopt, "1:02:05 timer"},
        {0.3, std::nullopt, "0:01 timer"},
        {120, "Tea", "Tea"},
        {60, "  ", "  "},
    };
    TimerBook book;
    for (const Case& c : cases) {
        const auto timer = book.start(at(10), c.seconds, c.label, newId());
        ASSERT_TRUE(timer);
        EXPECT_EQ(timer->label, c.expected) << c.seconds;
        EXPECT_EQ(timer->total, c.seconds);
        EXPECT_EQ(timer->endAt, at(10 + c.seconds));
        EXPECT_TRUE(timer->isRunning());
    }
    EXPECT_EQ(book.timers().size(), std::size(cases)) << "each start appends";
}

TEST(TimerBook, TickFinishesRunningTimersOnlyAndInListOrder)
{
    TimerBook book;
    const auto shortOne = *book.start(at(0), 0.3, std::nullopt, newId());
    EXPECT_TRUE(book.tick(at(0.0)).empty());
    const auto finished = book.tick(at(0.5));
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0], shortOne);
    EXPECT_TRUE(book.timers().empty());

    // Two ending within one tick both go at once, in list order; the last one rings.
    book.start(at(1), 2.1, "A", newId());
    // A ends at 3.1 and B at 3.0, so B is over first. Still A is returned first, because the order
    // is that of the list and not of the end times.
    const auto b = *book.start(at(1), 2.0, "B", newId());
    const auto keep = *book.start(at(1), 60, "C", newId());
    const auto both = book.tick(at(3.5));
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].label, "A");
    EXPECT_EQ(both[1].label, "B");
    for (const auto& t : both)
        book.ring(at(3.5), t);
    // There is room for one ringing timer, so ringing B replaced A.
    EXPECT_EQ(book.ringing(), b);
    ASSERT_EQ(book.timers().size(), 1u);
    EXPECT_EQ(book.timers()[0], keep);

    // A timer ends on the tick exactly at its end.
    book.start(at(10), 1, "Edge", newId());
    EXPECT_EQ(book.tick(at(11)).size(), 1u);
}

TEST(TimerBook, PauseAndResume)
{
    TimerBook book;
    auto timer = *book.start(at(0), 60, "Tea", newId());
    // Pausing stores what is left, 60 - 47.6 = 12.4 s, and from then on the clock no longer
    // matters to this timer.
    ASSERT_TRUE(book.togglePause(at(47.6), timer));
    const CountdownTimer paused = book.timers()[0];
    EXPECT_DOUBLE_EQ(paused.remaining(at(47.6)), 12.4);
    EXPECT_DOUBLE_EQ(paused.remaining(at(1000)), 12.4) << "frozen while paused";

    // Paused past its end, it never finishes.
    EXPECT_TRUE(book.tick(at(400)).empty());
    // The timer is matched by its whole value, not just its id. This copy still says running while
    // the list holds the paused one, so callers must pass a fresh copy after each change.
    EXPECT_FALSE(book.togglePause(at(400), timer)) << "an outdated copy is not in the list";

    // Resuming sets a new end from the frozen rest: 347.6 + 12.4 = 360.0, which the two ticks
    // below enclose.
    ASSERT_TRUE(book.togglePause(at(347.6), paused));
    const CountdownTimer resumed = book.timers()[0];
    EXPECT_TRUE(resumed.isRunning());
    // Adding 12.4 to 347.6 and taking 347.6 off again may round, hence the tolerance.
    EXPECT_NEAR(resumed.remaining(at(347.6)), 12.4, 1e-9);
    EXPECT_TRUE(book.tick(at(359.9)).empty());
    EXPECT_EQ(book.tick(at(360.0)).size(), 1u);

    // Resumed with 10 s left, it finishes 10 s later.
    auto again = *book.start(at(500), 30, "Again", newId());
    book.togglePause(at(520), again);
    // The copy in again went out of date with the pause, so the current one is read from the list.
    book.togglePause(at(900), book.timers()[0]);
    EXPECT_TRUE(book.tick(at(909.9)).empty());
    EXPECT_EQ(book.tick(at(910.0)).size(), 1u);
}

TEST(TimerBook, CancelLeavesTheRinging)
{
    TimerBook book;
    const auto a = *book.start(at(0), 60, "A", newId());
    const auto b = *book.start(at(0), 60, "B", newId());
    // The ringing timer need not have been in the list before.
    book.ring(at(0), CountdownTimer{"ringing", "R", 5, at(0), std::nullopt});
    EXPECT_TRUE(book.cancel(a.id));
    // The first call removed it, so a second cancel finds nothing and says so.
    EXPECT_FALSE(book.cancel(a.id));
    ASSERT_EQ(book.timers().size(), 1u);
    EXPECT_EQ(book.timers()[0], b);
    EXPECT_FALSE(book.cancel("ringing")) << "the ringing timer is not in the list";
    EXPECT_TRUE(book.ringing());
}

TEST(TimerBook, RingingStopsItselfOnTheFirstRepeatAfterAMinute)
{
    TimerBook book;
    EXPECT_EQ(book.ringRepeat(at(1)), TimerBook::RingStep::idle);
    book.ring(at(100), CountdownTimer{"x", "Tea", 90, at(100), std::nullopt});
    // Starts at 1 for the sound that goes with ring itself; the loop adds the repeats.
    int plays = 1;
    double t = 100;
    TimerBook::RingStep step = TimerBook::RingStep::playAgain;
    while (step == TimerBook::RingStep::playAgain) {
        t += TimerRules::kRingRepeat;
        // Repeats fall at 102, 104 and so on. At 160 exactly 60 s have passed and it plays once
        // more, the 30th repeat; at 162 it stops. That makes 1 + 30 = 31 plays.
        step = book.ringRepeat(at(t));
        plays += step == TimerBook::RingStep::playAgain;
    }
    EXPECT_EQ(step, TimerBook::RingStep::stopped);
    EXPECT_EQ(t, 162) << "60 s is not more than 60 s";
    EXPECT_EQ(plays, 31);
    EXPECT_FALSE(book.ringing());
    EXPECT_FALSE(book.restart(at(163), newId())) << "nothing rings any more";

    // A later ring replaces the ringing timer and starts the minute again.
    book.ring(at(200), CountdownTimer{"a", "A", 1, at(200), std::nullopt});
    book.ring(at(250), CountdownTimer{"b", "B", 1, at(250), std::nullopt});
    EXPECT_EQ(book.ringing()->label, "B");
    // 300 is 100 s after the first ring but only 50 s after the second, so this would have stopped
    // had the minute not begun anew.
    EXPECT_EQ(book.ringRepeat(at(300)), TimerBook::RingStep::playAgain);
    EXPECT_TRUE(book.stopRinging());
    EXPECT_FALSE(book.stopRinging());
}

TEST(TimerBook, RestartStartsTheSameLengthAndLabelAgain)
{
    TimerBook book;
    book.start(at(0), 600, "Other", newId());
    const CountdownTimer rang{"old", "Tea", 90, at(5), std::nullopt};
    book.ring(at(5), rang);
    // The full length of 90 s counts from the moment of the restart, so the new end is 20 + 90 =
    // 110. Only the id and the end differ from the timer that rang.
    const auto restart = book.restart(at(20), "new");
    ASSERT_TRUE(restart);
    EXPECT_EQ(restart->rang, rang);
    ASSERT_TRUE(restart->started);
    EXPECT_EQ(*restart->started, (CountdownTimer{"new", "Tea", 90, at(110), std::nullopt}));
    EXPECT_EQ(book.timers().back(), *restart->started) << "appended at the end";
    EXPECT_FALSE(book.ringing());
}

TEST(TimerRules, DecimalNumbers)
{
    // An optional sign, then digits with an optional point, is all that is read. Digits may be
    // missing before the point but not after it, and blanks, exponents, hex, names such as inf and
    // digits outside ASCII give no value.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"2", 2},    {"1.5", 1.5}, {"-5", -5},          {"+3", 3},           {".5", 0.5},
        {"", {}},    {"abc", {}},  {"1e3", {}},         {"0x10", {}},        {"inf", {}},
        {"5.", {}},  {"1.2.3", {}}, {" 5", {}},         {"5 ", {}},          {"-", {}},
        {".", {}},   {"nan", {}},  {"١٢", {}},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(TimerRules::decimalNumber(text), value) << text;
    // Too many digits for a double give infinity and not an empty result, so that a huge length
    // can be told from a text that is no number.
    EXPECT_EQ(TimerRules::decimalNumber(std::string(400, '9')), kInf);
}

TEST(TimerRules, TimerCommandTable)
{
    using Query = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* what;
        Query query;
        double seconds;
        std::optional<std::string> label;
        bool starts;
    };
    const std::string huge(400, '9');
    // The parts add up with their signs: 1 hour, 1.5 minutes and 10 seconds are 3600 + 90 + 10 =
    // 3700. The duration text is read only if that sum is 0. A missing label stays empty while a
    // given "" is kept as a label of its own.
    const Case cases[] = {
        {"minutes and label", {{"minutes", "2"}, {"label", "Tea"}}, 120, "Tea", true},
        {"all three add up", {{"hours", "1"}, {"minutes", "1.5"}, {"seconds", "10"}}, 3700, {}, true},
        {"duration only when the rest is 0", {{"seconds", "0"}, {"duration", "1h 5m"}}, 3900, {}, true},
        {"duration not read", {{"minutes", "2"}, {"duration", "1h"}}, 120, {}, true},
        {"not a number counts as 0", {{"minutes", "abc"}}, 0, {}, false},
        {"the first of a name counts", {{"label", "a"}, {"label", "b"}, {"minutes", "1"}}, 60, "a", true},
        {"first minutes", {{"minutes", "1"}, {"minutes", "5"}}, 60, {}, true},
        {"bare command", {}, 0, {}, false},
        {"empty values", {{"minutes", ""}, {"label", ""}}, 0, "", false},
        {"negative", {{"minutes", "-5"}}, -300, {}, false},
        {"negative parts", {{"hours", "1"}, {"minutes", "-30"}}, 1800, {}, true},
        {"negative duration", {{"duration", "-5 minutes"}}, -300, {}, false},
        {"exponents are no number", {{"minutes", "1e3"}}, 0, {}, false},
        {"far too long", {{"hours", huge}}, kInf, {}, false},
        {"absurdly long", {{"hours", "1000000"}}, 3.6e9, {}, false},
        {"far too long typed", {{"duration", huge + "h"}}, kInf, {}, false},
    };
    for (const Case& c : cases) {
        const auto command = TimerRules::readTimerCommand(c.query);
        EXPECT_EQ(command.seconds, c.seconds) << c.what;
        EXPECT_EQ(command.label, c.label) << c.what;
        TimerBook book;
        // Reading a command refuses nothing, so negative and infinite lengths come through as they
        // are. Whether a timer starts is decided by the book, and a fresh one per case keeps them
        // apart.
        EXPECT_EQ(book.start(at(0), command.seconds, command.label, newId()).has_value(), c.starts) << c.what;
    }

    // Infinite parts of opposite signs are no length at all.
    const auto nan = TimerRules::readTimerCommand({{"hours", huge}, {"minutes", "-" + huge}});
    // Infinity plus minus infinity is NaN, which equals nothing, itself included, so this case
    // cannot stand in the table above.
    EXPECT_TRUE(std::isnan(nan.seconds));
    EXPECT_FALSE(TimerBook().start(at(0), nan.seconds, std::nullopt, newId()));
}
