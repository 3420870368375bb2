/*
 * Checks the conversions between seconds and text in both directions. Typed text goes through
 * parse to a double that may be zero, negative or infinite, and typedSeconds turns that into a
 * whole number a timer can use or into nothing. The other functions write seconds as a clock, as
 * spoken English, as preset labels or in a locale's own words, and the tables stress their
 * rounding and limits.
 */
#include "NotchCore/Durations.h"
#include "NotchCore/Locale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace NotchCore::Durations;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Durations, ClockText)
{
    struct Case {
        double seconds;
        const char* text;
    };
    // Fractions round up before the split into fields, so 3599.5 becomes 3600 and shows as
    // 1:00:00, not 59:60. Huge values stop at 1e15 seconds, which is 277777777777 hours, 46
    // minutes and 40 seconds.
    const Case cases[] = {
        {0, "0:00"},
        {0.4, "0:01"},
        {59.2, "1:00"},
        {245, "4:05"},
        {3599, "59:59"},
        {59 * 60 + 59.5, "1:00:00"},
        {26 * 3600 + 3 * 60 + 9, "26:03:09"},
        // Never undefined: what no caller should pass still gives a text.
        {-5, "0:00"},
        {std::nan(""), "0:00"},
        {-kInf, "0:00"},
        {kInf, "277777777777:46:40"},
        {1e300, "277777777777:46:40"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clockText(c.seconds), c.text) << c.seconds;
}

TEST(Durations, ParseTable)
{
    struct Case {
        const char* text;
        double seconds;
    };
    // With a colon, empty or unreadable fields are dropped: "1::30" is 1 × 60 + 30 = 90, and "1:30
    // pm" loses its second field and leaves 1. Otherwise each number takes the unit after it,
    // judged by the first letter, and counts as minutes when none is known. So "5 Stunden" is 5
    // seconds, and "1e3" is 1 minute plus 3 minutes.
    const Case cases[] = {
        {"27:30", 1650},
        {"1:05:00", 3900},
        {"1:2:3", 3723},
        {"1:30 pm", 1},
        {":::", 0},
        {" 1 :\t30 ", 90},
        {"1::30", 90},
        {"1h 5m", 3900},
        {"90s", 90},
        {"10", 600},
        {"1.5h", 5400},
        {"2 hours and 15 minutes", 8100},
        {"set a timer for 5 minutes", 300},
        {"half an hour", 0},
        {"5 Stunden", 5},
        {"", 0},
        {"1H30", 5400},
        {"\n 2\tSECONDS\n3", 182},
        {"-5 minutes", -300},
        {"+2m", 120},
        {"5.", 300},
        {".5h", 1800},
        {"-.5", -30},
        {"2 минуты", 120},
        {"1e3", 60 + 3 * 60},
        {"inf", 0},
        {"0x10", 0 + 10 * 60},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(parse(c.text), c.seconds) << c.text;

    // An absurd run of digits is as long as it gets, and never "not a number".
    const std::string digits(400, '9');
    EXPECT_EQ(parse(digits), kInf);
    EXPECT_EQ(parse("-" + digits), -kInf);
    // The sum here is infinity minus infinity, which is NaN in floating point and has to come out
    // as 0.
    EXPECT_EQ(parse(digits + "m -" + digits + "m"), 0);
    EXPECT_EQ(parse(digits + ":00"), kInf);
}

TEST(Durations, SpokenTextAndPresets)
{
    // Parts that are zero are left out, and zero or negative input falls back to "0 minutes" so
    // the text is never empty.
    const std::pair<long long, const char*> spoken[] = {
        {300, "5 minutes"},  {3600, "1 hour"}, {3725, "1 hour 2 minutes 5 seconds"}, {7260, "2 hours 1 minute"},
        {45, "45 seconds"},  {1, "1 second"},  {0, "0 minutes"}, {-20, "0 minutes"}, {1650, "27 minutes 30 seconds"},
        {86399, "23 hours 59 minutes 59 seconds"},
    };
    for (const auto& [seconds, text] : spoken)
        EXPECT_EQ(spokenText(seconds), text) << seconds;

    const std::tuple<int, const char*, const char*> presets[] = {
        {1, "1m", "1 minute timer"}, {5, "5m", "5 minute timer"}, {30, "30m", "30 minute timer"},
        {60, "1hr", "1 hour timer"}, {120, "2hr", "2 hour timer"},
    };
    for (const auto& [minutes, label, help] : presets) {
        EXPECT_EQ(presetLabel(minutes), label);
        EXPECT_EQ(presetHelp(minutes), help);
    }
}

TEST(Durations, TypedSecondsRoundAndCap)
{
    // Halves round up, so 0.5 becomes 1 and 2.5 becomes 3, while 0.4 rounds to 0 and gives
    // nothing. The upper limit is 86399 seconds, or 23:59:59, and infinity lands there too.
    const std::pair<double, std::optional<int>> cases[] = {
        {1650, 1650},       {0.5, 1},           {1.49, 1},          {2.5, 3},
        {0.4, std::nullopt}, {0, std::nullopt},  {-30, std::nullopt}, {std::nan(""), std::nullopt},
        {86399, 86399},     {86399.4, 86399},   {90000, 86399},     {1e300, 86399},
        {kInf, 86399},      {-kInf, std::nullopt},
    };
    for (const auto& [parsed, seconds] : cases)
        EXPECT_EQ(typedSeconds(parsed), seconds) << parsed;
}

TEST(Durations, FullTextInTheLocalesWords)
{
    // The calls without a locale argument use the current one, so it has to be set before the
    // English texts are compared.
    ASSERT_TRUE(NotchCore::setCurrentLocale("en_US"));
    const std::pair<double, const char*> cases[] = {
        {5400, "1 hour, 30 minutes"},
        {300, "5 minutes"},
        {3725, "1 hour, 2 minutes, 5 seconds"},
        {1, "1 second"},
        {3600, "1 hour"},
        {3601, "1 hour, 1 second"},
        {90.4, "1 minute, 30 seconds"},
        {0, "0 seconds"},
        {100 * 3600, "100 hours"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(fullText(seconds), text) << seconds;

    // A locale passed in overrides the current one, which is still English at this point.
    EXPECT_EQ(fullText(5400, "de_DE"), "1 Stunde, 30 Minuten");
    // What cannot be spelled out lets the caller fall back to its own word.
    for (double bad : {-1.0, std::nan(""), kInf, 1e300})
        EXPECT_EQ(fullText(bad), std::nullopt) << bad;
}

} // namespace
