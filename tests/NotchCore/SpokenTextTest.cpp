/*
 * Checks the functions behind spoken input and output: number words turned into digits, the
 * microphone level, the first sentences of a text and what is read aloud of a search answer. Each
 * test feeds a table of inputs to one free function and prints the row at fault with a mismatch.
 * No state passes from one test to another, so rows can be added in any order.
 */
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
    // Words join while they can still form one number: "twenty seven thirty" closes at 27, because
    // a ten cannot follow a unit, and then starts 30. An "and" is absorbed after a hundred, giving
    // 105, but kept between separate numbers. A "hundred" with no number before it stays a word,
    // as does the "one" of "skip this one".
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
    // Dividing by all 1024 samples instead of the 256 that are read would lower the result and
    // fail this row.
    for (std::size_t i = 0; i < sparse.size(); i += 4)
        sparse[i] = std::pow(10.0f, -30.0f / 20.0f);
    // The level is (dB + 50) / 40, held between 0 and 1: -30 dB gives 0.5, while 0 dB would give
    // 1.25 and is cut to 1. With three frames, 3 / 4 is 0 in whole numbers, so the divisor is
    // raised to 1; the first sample alone counts, and its -20 dB gives 0.75.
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
    // 33 / 32768 is about 0.001, so (-60 + 50) / 40 = -0.25 is cut to 0.
    const std::vector<std::int16_t> quiet(512, 33); // about -60 dB
    EXPECT_FLOAT_EQ(microphoneLevel(quiet.data(), quiet.size()), 0.0f);
}

TEST(SpokenText, FirstSentences)
{
    const std::pair<const char*, const char*> cases[] = {
        {"One. Two! Three? Four. Five.", "One. Two!"},
        {"**Paris** is the capital. It is **large**. It has museums.", "Paris is the capital. It is large."},
        {"  no breaks at all  ", "no breaks at all"},
        {"Only one.\n", "Only one."},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(firstSentences(text, 2), expected) << text;
}

TEST(SpokenText, WhatIsReadOfAnAnswer)
{
    using NotchCore::AnswerKind;
    using NotchCore::AnswerPhase;
    // Builds a finished answer of the given kind with no content, so each case below adds just the
    // fields its kind reads.
    const auto state = [](AnswerKind kind, AnswerPhase phase = AnswerPhase::done) {
        NotchCore::SearchState s;
        s.answerKind = kind;
        s.answerState.phase = phase;
        return s;
    };
    NotchCore::SearchState calc = state(AnswerKind::calc);
    calc.conversion = NotchCore::Conversion{"2 + 2", "4", std::nullopt};
    NotchCore::SearchState noConversion = state(AnswerKind::conversion);
    NotchCore::SearchState word = state(AnswerKind::dictionary);
    word.dictionary.emplace();
    word.dictionary->word = "quark";
    word.dictionary->senses = {{"noun", "A particle.", std::nullopt}};
    // An entry without senses still speaks its word; the expected text keeps the space after the
    // full stop.
    NotchCore::SearchState noSenses = state(AnswerKind::dictionary);
    noSenses.dictionary.emplace();
    noSenses.dictionary->word = "quark";
    NotchCore::SearchState translated = state(AnswerKind::translation);
    translated.trOutput = "hola";
    // The target language travels with the text as the second field of SpokenAnswer; the other
    // kinds leave it empty.
    translated.trTarget = "es";
    NotchCore::SearchState ai = state(AnswerKind::ai);
    ai.answer = "**Yes.** It is. Three. Four. Five.";
    NotchCore::SearchState failed = state(AnswerKind::ai, AnswerPhase::failed);
    failed.answerState.message = "No answer came back.";
    NotchCore::SearchState streaming = state(AnswerKind::ai, AnswerPhase::streaming);
    streaming.answer = "Partial.";
    NotchCore::SearchState key = state(AnswerKind::ai, AnswerPhase::needsKey);

    const std::pair<NotchCore::SearchState, std::optional<SpokenAnswer>> cases[] = {
        {calc, SpokenAnswer{"4", ""}},
        {noConversion, std::nullopt},
        {word, SpokenAnswer{"quark. A particle.", ""}},
        {noSenses, SpokenAnswer{"quark. ", ""}},
        {translated, SpokenAnswer{"hola", "es"}},
        {ai, SpokenAnswer{"Yes. It is.", ""}},
        {failed, SpokenAnswer{"No answer came back.", ""}},
        {streaming, std::nullopt},
        {key, std::nullopt},
    };
    for (const auto& [s, expected] : cases) {
        const auto got = spokenAnswer(s);
        EXPECT_EQ(got.has_value(), expected.has_value()) << (got ? got->text : "nothing");
        // EXPECT_EQ does not stop the test, so both optionals are checked again before they are
        // dereferenced.
        if (got && expected) {
            EXPECT_EQ(*got, *expected);
        }
    }
}
