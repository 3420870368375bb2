#include "NotchCore/SpokenText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace NotchCore;

TEST(SpokenText, NumbersBecomeDigits)
{
    struct Case {
        const char* words;
        const char* text;
    };
    const Case cases[] = {
        {"set a timer for five minutes", "set a timer for 5 minutes"},
        {"timer for twenty five minutes", "timer for 25 minutes"},
        {"timer for one minute thirty seconds", "timer for 1 minute 30 seconds"},
        {"remind me in an hour", "remind me in an hour"},
        {"twenty seven thirty", "27 30"},
        {"one two three", "1 2 3"},
        {"one hundred and five", "105"},
        {"three hundred twelve", "312"},
        {"two thousand twenty four", "2024"},
        {"ninety nine red balloons", "99 red balloons"},
        {"zero", "0"},
        {"fifteen twenty", "15 20"},
        {"skip this one", "skip this one"},
        {"the one and only", "the one and only"},
        {"one and two", "1 and 2"},
        {"hundred thousand", "hundred thousand"},
        {"  spaces   between  words ", "spaces between words"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spokenNumbersAsDigits(c.words), c.text) << c.words;
}

TEST(SpokenText, MicrophoneLevelTable)
{
    struct Case {
        const char* what;
        std::vector<float> samples;
        float level;
    };
    std::vector<float> square(1024);
    for (std::size_t i = 0; i < square.size(); ++i)
        square[i] = i % 2 ? -1.0f : 1.0f;
    // -30 dB on every fourth sample, zeros between: only those are read.
    std::vector<float> sparse(1024, 0.0f);
    for (std::size_t i = 0; i < sparse.size(); i += 4)
        sparse[i] = std::pow(10.0f, -30.0f / 20.0f);
    const Case cases[] = {
        {"empty", {}, 0.0f},
        {"silence", std::vector<float>(1024, 0.0f), 0.0f},
        {"full-scale square wave", square, 1.0f},
        {"-30 dB on the read samples", sparse, 0.5f},
        {"three frames divide by one", {0.1f, 0.9f, 0.9f}, (20.0f * std::log10(0.1f) + 50.0f) / 40.0f},
        {"not a number", {std::nanf("")}, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(microphoneLevel(c.samples.data(), c.samples.size()), c.level, 1e-4f) << c.what;

    const std::vector<std::int16_t> loud(512, 32767);
    EXPECT_FLOAT_EQ(microphoneLevel(loud.data(), loud.size()), 1.0f);
    const std::vector<std::int16_t> quiet(512, 33); // about -60 dB
    EXPECT_FLOAT_EQ(microphoneLevel(quiet.data(), quiet.size()), 0.0f);
}
