#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string_view>

namespace NotchCore {

/// The deepest nesting of arrays and objects accepted in any JSON text the program reads.
/// Real files and answers stay far below it; deeper input would exhaust the stack in the
/// parser's and the value's recursive steps.
constexpr int kMaxJsonDepth = 512;

/// Whether no array or object in `text` lies deeper than `limit` levels. Brackets inside
/// strings do not count. One pass, no allocation; it does not check that `text` is JSON.
bool jsonNestingWithin(std::string_view text, int limit = kMaxJsonDepth);

/// Parses `text` without exceptions: the value, or a discarded value (is_discarded()) when
/// the text is not JSON or is nested deeper than kMaxJsonDepth. Every JSON the program
/// reads goes through this.
nlohmann::json parseJson(std::string_view text);

} // namespace NotchCore
