#pragma once

#include <string>
#include <string_view>

namespace NotchCore {

/// A page listed under an answer.
struct AnswerSource {
    /// The label shown.
    std::string title;
    /// An http or https address.
    std::string url;

    friend bool operator==(const AnswerSource&, const AnswerSource&) = default;
};

/// The title of the source that points at an encyclopedia page: the encyclopedia's bare
/// domain. The ask chain and the AI answers both use it.
inline constexpr std::string_view kEncyclopediaSourceLabel = "wikipedia.org";

} // namespace NotchCore
