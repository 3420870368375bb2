#pragma once

#include "NotchCore/AnswerRecords.h"
#include "NotchCore/AnswerSource.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace NotchCore {

/// Which kind of answer quick search shows.
enum class AnswerKind {
    /// Streamed from the generative-answer service, with sources.
    ai,
    /// From the web-answer service, with up to 6 sources and a picture.
    web,
    /// The encyclopedia summary, with one source.
    wikipedia,
    dictionary,
    /// A calculator result.
    calc,
    /// A unit or currency conversion.
    conversion,
    /// The translation box.
    translation,
};

/// The phase of the current answer.
enum class AnswerPhase {
    /// Nothing asked; suggestions may show.
    idle,
    /// The user asked for the key prompt.
    needsKey,
    /// The answer chain runs.
    loading,
    /// Generated text is arriving.
    streaming,
    done,
    /// See AnswerState::message.
    failed,
};

std::string_view toString(AnswerKind kind);
std::string_view toString(AnswerPhase phase);

/// The phase of the current answer with, when it failed, the sentence shown to the user.
struct AnswerState {
    AnswerPhase phase = AnswerPhase::idle;
    /// Only set when failed.
    std::string message;

    static AnswerState failed(std::string message) { return {AnswerPhase::failed, std::move(message)}; }

    friend bool operator==(const AnswerState&, const AnswerState&) = default;
};

/// Every value the quick-search model publishes, plus the last answer-content height the
/// answer card reported. The rules of the query pipeline, the suggestions, the translation
/// box and the search height work on this value; the model that views see holds one and
/// announces what each rule changed.
struct SearchState {
    /// The text of the search field.
    std::string query;
    /// At most 5.
    std::vector<std::string> suggestions;
    /// Index of the highlighted suggestion; -1 for none (Return then uses the query).
    int selected = -1;
    AnswerState answerState;
    /// The answer of the kinds ai, web and wikipedia; light Markdown.
    std::string answer;
    std::vector<AnswerSource> sources;
    /// The trimmed query the current answer belongs to.
    std::string answeredQuery;
    /// Whether the AI answer came from a web-grounded attempt.
    bool answerGrounded = true;
    AnswerKind answerKind = AnswerKind::ai;
    std::optional<DictEntry> dictionary;
    /// Kept even while an AI answer is shown.
    std::optional<WikiSummary> wiki;
    /// A calculator, unit or currency answer.
    std::optional<Conversion> conversion;
    /// The translation box.
    std::string trInput;
    std::string trOutput;
    std::string trSource = "en";
    std::string trTarget = "es";
    bool trBusy = false;
    /// The picture of a web answer.
    std::optional<std::string> webImage;
    bool hasGeminiKey = false;
    bool hasTavilyKey = false;
    /// The answer card's last reported content height, in points.
    double answerContentHeight = 0;

    friend bool operator==(const SearchState&, const SearchState&) = default;
};

} // namespace NotchCore
