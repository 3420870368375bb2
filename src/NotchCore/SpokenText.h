#pragma once

#include <cstddef>
#include <cstdint>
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

} // namespace NotchCore
