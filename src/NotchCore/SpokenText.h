#pragma once

#include "NotchCore/SearchState.h"
#include <cstddef>
#include <cstdint>

#include <optional>
#include <string>
#include <string_view>

namespace NotchCore {

/// Writes the spelled-out numbers of a recogniser's words as digits, as a typed query
/// would have them: "set a timer for twenty five minutes" becomes "set a timer for 25
/// minutes", "one hundred and five" 105, "two thousand twenty" 2020. Runs that cannot
/// continue one number start the next ("twenty seven thirty" gives "27 30"); "one" after
/// "this", "that", "the" and the like stays a word ("skip this one"). Words are separated
/// by single spaces in the result.
std::string spokenNumbersAsDigits(std::string_view words);

/// The loudness of one microphone buffer between 0 and 1 for a level meter: the root
/// mean square of every fourth sample, from −50 dB (0) to −10 dB (1).
float microphoneLevel(const float* samples, std::size_t count);
/// The same for 16-bit samples, read as fractions of full scale.
float microphoneLevel(const std::int16_t* samples, std::size_t count);

/// The first `count` sentences of `text` (Unicode sentence boundaries), without its "**"
/// bold markers, trimmed of white space at both ends; a text without sentence breaks is
/// itself, trimmed.
std::string firstSentences(std::string_view text, std::size_t count);

/// What is read aloud of an answer, in `language` (a BCP 47 tag; empty for the user's own).
struct SpokenAnswer {
    std::string text;
    std::string language;
    friend bool operator==(const SpokenAnswer&, const SpokenAnswer&) = default;
};

/// What to say of a finished answer: a failure's message; of a done answer, the
/// conversion's result, the dictionary word and its first definition, the translation (in
/// its target language) or the first two sentences of a written answer. Nothing for a state
/// that is neither done nor failed (a key prompt is never read) or with nothing to say.
std::optional<SpokenAnswer> spokenAnswer(const SearchState& state);

} // namespace NotchCore
