/*
 * Tests the grammar that limits what the recogniser can hear, and its agreement with the command
 * table that acts on the result. A sentence first has to match the grammar as a whole;
 * isVoiceCommand then also weighs the scores of the heard words, to turn down speech that was
 * forced into a phrase. The last test follows the full path from words through digits to a
 * command, so a phrase added to the grammar needs a matching rule in the command table.
 */
#include "NotchCore/VoiceGrammar.h"
#include "NotchCore/SpokenText.h"
#include "NotchCore/VoiceCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace NotchCore;

TEST(VoiceGrammar, WholeSentencesOnly)
{
    struct Case {
        const char* words;
        bool matches;
    };
    // A match has to cover the whole text, so two valid phrases run together fail. Singular and
    // plural units are both accepted after any number, as in "twenty five minute". "please" is
    // allowed in particular places: before a timer sentence or after "next", but not before "next"
    // or after "play music". Numbers stop below one hundred.
    const Case cases[] = {
        {"set a timer for five minutes", true},
        {"start timer for twenty five minute", true},
        {"timer for one minute thirty seconds", true},
        {"timer for one minute and thirty seconds", true},
        {"remind me in an hour", true},
        {"half an hour timer", true},
        {"set a ten minute timer", true},
        {"pause", true},
        {"pause the music", true},
        {"stop the music", true},
        {"resume music", true},
        {"next song", true},
        {"skip this one", true},
        {"go back", true},
        {"what's playing", true},
        {"what is playing", true},
        {"what song is this please", true},
        {"next please", true},
        {"please set a timer for five minutes", true},
        {"please next", false},
        {"play music please", false},
        // partial paths and other speech
        {"", false},
        {"set a timer", false},
        {"timer for", false},
        {"skip this play", false},
        {"two hour eleven hour timer stop the music", false},
        {"skip next one", false},
        {"the capital of france", false},
        {"play the music", false},
        {"timer for one hundred minutes", false},
        {"set a an hour timer", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchesVoiceCommandGrammar(c.words), c.matches) << '"' << c.words << '"';

    const std::string grammar = voiceCommandGrammar();
    // Searching backwards from position 0 can match at the very start alone, so this is a prefix
    // test: a JSGF grammar has to begin with its header line.
    EXPECT_EQ(grammar.rfind("#JSGF V1.0;", 0), 0u);
    EXPECT_NE(grammar.find("public <command> = "), std::string::npos);
}

TEST(VoiceGrammar, SpeechHeardAsSilenceIsNoCommand)
{
    // Scores as the recogniser gives them for synthetic speech: real pauses stay above
    // -50 a frame, a question forced into "resume" leaves long stretches far below.
    const std::vector<HeardWord> clean = {
        {"<sil>", 40, -300}, {"next", 55, -2700}, {"song", 40, -1800}, {"<sil>", 57, -800}};
    // Each entry holds a word, its number of frames and its total score. The silences here come to
    // -1100 / 30 = -37 and -630 / 14 = -45 a frame, both above -50. The word "timer" is at -60,
    // yet the sentence passes, so a low score on a word does not count against it.
    const std::vector<HeardWord> lostA = {{"<sil>", 30, -1100}, {"start", 45, -2100}, {"timer", 45, -2700},
                                          {"for", 23, -700},    {"five", 35, -960},   {"<sil>", 14, -630},
                                          {"minute", 48, -2600}};
    // The first silence has -6384 / 96 = -66.5 a frame over a long stretch, which is enough to
    // reject the sentence although the second, at about -46, would pass.
    const std::vector<HeardWord> forced = {{"<sil>", 96, -6384}, {"resume", 34, -1498}, {"<sil>", 154, -7135}};
    // At -150 a frame this silence is far below the limit, but it lasts just 6 frames; a gap this
    // short must not cost a real command.
    const std::vector<HeardWord> shortGap = {{"pause", 30, -1200}, {"<sil>", 6, -900}};

    EXPECT_TRUE(isVoiceCommand("next song", clean));
    EXPECT_TRUE(isVoiceCommand("start timer for five minute", lostA));
    EXPECT_FALSE(isVoiceCommand("resume", forced));
    EXPECT_TRUE(isVoiceCommand("pause", shortGap));
    // Good scores do not make up for words outside the grammar: the heard words are the accepted
    // ones from above, the sentence is not.
    EXPECT_FALSE(isVoiceCommand("skip next one", clean));
    EXPECT_FALSE(isVoiceCommand("", {}));
}

TEST(VoiceGrammar, WhatItHearsTheCommandTableCarriesOut)
{
    // A sentence of the grammar comes back from the recogniser with numbers as digits; it
    // must then be a command (with music playing for the pause phrases, paused for the play
    // phrases), or a command heard would end as a web search.
    struct Case {
        const char* words;
        VoiceCommands::Command::Kind kind;
        long long seconds;
    };
    using Kind = VoiceCommands::Command::Kind;
    // Kinds other than startTimer expect 0 seconds. Articles count as one and "and" joins parts,
    // so "an hour and a second" is 3600 + 1 = 3601.
    const Case cases[] = {
        {"set a timer for five minutes", Kind::startTimer, 300},
        {"start timer for twenty five minute", Kind::startTimer, 1500},
        {"timer for one minute and thirty seconds", Kind::startTimer, 90},
        {"set a ten minute timer please", Kind::startTimer, 600},
        {"please start the timer for two hours", Kind::startTimer, 7200},
        {"remind me in an hour", Kind::startTimer, 3600},
        {"remind me in a minute", Kind::startTimer, 60},
        {"half an hour timer", Kind::startTimer, 1800},
        {"an hour and a second timer", Kind::startTimer, 3601},
        {"timer for ninety nine seconds", Kind::startTimer, 99},
        {"pause", Kind::playPause, 0},
        {"pause music please", Kind::playPause, 0},
        {"stop the music", Kind::playPause, 0},
        {"play", Kind::playPause, 0},
        {"resume music", Kind::playPause, 0},
        {"next track please", Kind::nextTrack, 0},
        {"skip this song", Kind::nextTrack, 0},
        {"previous one", Kind::previousTrack, 0},
        {"go back", Kind::previousTrack, 0},
        {"what's playing", Kind::nowPlaying, 0},
        {"what song is this please", Kind::nowPlaying, 0},
    };
    const VoiceCommands::Playback playing{true, true, "Song", "Band"};
    const VoiceCommands::Playback paused{false, true, "Song", "Band"};
    for (const Case& c : cases) {
        ASSERT_TRUE(matchesVoiceCommandGrammar(c.words)) << c.words;
        // The command table is given digits here, so "twenty five" has to become 25 before the
        // lookup; 25 * 60 gives the 1500 seconds expected above.
        const std::string heard = spokenNumbersAsDigits(c.words);
        std::optional<VoiceCommands::Command> command = VoiceCommands::command(heard, playing);
        // The paused state is tried when the playing one gives no command or another kind. "play"
        // needs this, since nothing is left to start while music plays.
        if (!command || command->kind != c.kind)
            command = VoiceCommands::command(heard, paused);
        // This has to be an ASSERT because the next checks dereference the optional. It ends the
        // test at the first phrase without a command, so later rows are then not run.
        ASSERT_TRUE(command.has_value()) << c.words << " heard as " << heard;
        EXPECT_EQ(command->kind, c.kind) << c.words;
        EXPECT_EQ(command->seconds, c.seconds) << c.words;
    }
}
