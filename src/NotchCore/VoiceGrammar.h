#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace NotchCore {

/// The spoken commands as a JSGF grammar for the recogniser: timers ("set a timer for
/// five minutes", "remind me in an hour", "half an hour timer"), pause, play, next,
/// previous and what is playing. Numbers are spelled out as they are spoken (one to
/// ninety nine).
std::string voiceCommandGrammar();

/// Whether `words` (lower case, single spaces) is a whole sentence of the grammar. A
/// recogniser that cannot reach the grammar's end reports the best partial path, which
/// this refuses.
bool matchesVoiceCommandGrammar(std::string_view words);

/// One word of a recogniser's result with the frames it spans (100 a second) and its
/// acoustic score (the recogniser's log scale; higher is better).
struct HeardWord {
    std::string word;
    int frames = 0;
    int acousticScore = 0;
};

/// Whether a command grammar's result is a command and not other speech forced into the
/// grammar: the words must form a whole sentence of the grammar, and no stretch the
/// recogniser took for silence may sound like speech (a long silence that scores far
/// below real silence is speech the grammar had no words for).
bool isVoiceCommand(std::string_view hypothesis, const std::vector<HeardWord>& words);

/// Silence stretches this long or longer are checked.
inline constexpr int kSilenceCheckFrames = 10;
/// Real silence and short pauses score above this per frame; speech heard as silence
/// scores below it.
inline constexpr double kSpeechAsSilenceScore = -50.0;

} // namespace NotchCore
