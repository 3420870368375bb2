#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace NotchCore {

/// The spoken commands as a JSGF grammar for the recogniser: timers ("set a timer for
/// five minutes", "remind me in an hour", "half an hour timer"), pause, play, next,
/// previous and what is playing. Beside the commands the grammar offers a loop of common
/// filler words, so that other speech is heard as filler rather than forced into the
/// nearest command. Numbers are spelled out as they are spoken (one to ninety nine).
std::string voiceCommandGrammar();

/// The words of the filler loop; none of them occurs in a command.
const std::vector<std::string_view>& voiceFillerWords();

/// Every word a command can hold.
std::vector<std::string> voiceCommandWords();

/// Whether the command grammar's hypothesis is a command: not empty, and no word of it
/// came from the filler loop.
bool isVoiceCommand(std::string_view hypothesis);

} // namespace NotchCore
