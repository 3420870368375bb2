#include "NotchCore/VoiceGrammar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace NotchCore;

TEST(VoiceGrammar, CommandsAndFillerDoNotShareWords)
{
    const std::vector<std::string> commands = voiceCommandWords();
    for (std::string_view filler : voiceFillerWords())
        EXPECT_EQ(std::count(commands.begin(), commands.end(), std::string(filler)), 0) << filler;
    for (const char* w : {"timer", "minutes", "pause", "what's", "back", "twenty"})
        EXPECT_NE(std::count(commands.begin(), commands.end(), std::string(w)), 0) << w;
}

TEST(VoiceGrammar, TellsCommandsFromFiller)
{
    struct Case {
        const char* hypothesis;
        bool command;
    };
    const Case cases[] = {
        {"set a timer for five minutes", true},
        {"what's playing", true},
        {"next", true},
        {"", false},
        {"   ", false},
        {"what is the weather in paris today", false},
        {"the capital of france", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isVoiceCommand(c.hypothesis), c.command) << c.hypothesis;

    const std::string grammar = voiceCommandGrammar();
    EXPECT_EQ(grammar.rfind("#JSGF V1.0;", 0), 0u);
    EXPECT_NE(grammar.find("public <utterance> = <command> | <filler>+;"), std::string::npos);
}
