#pragma once

#include "NotchCore/SearchState.h"

#include <optional>
#include <string>
#include <string_view>

// What the text of the search field turns into: where Return sends it, when an answer
// is cleared, the arrow keys over the suggestions, the start of an answer and the small
// entry rules of the model. Pure functions over SearchState; the model that views see
// runs what they ask for (cancelling, fetching, opening) on its own thread.
namespace NotchCore::QueryPipeline {

/// The web-search provider's bare domain: addresses under it are asked, not opened.
inline constexpr std::string_view kWebSearchDomain = "google.com";
/// The path of the web-search page on the web-search host, and its one query key.
inline constexpr std::string_view kWebSearchPath = "/search";
inline constexpr std::string_view kWebSearchQueryKey = "q";

/// The failure messages of the answer chain.
inline constexpr std::string_view kNoQuickAnswer = "No quick answer for this one. Press ↩ again to search Google.";
inline constexpr std::string_view kNoAnswerCameBack = "No answer came back. Press ↩ again to search Google.";

/// Seconds from showing quick search to asking a query tried from the playground or a demo.
inline constexpr double kTryQueryDelay = 0.45;

/// Where a text would be opened in the browser.
struct Destination {
    enum class Kind {
        /// A typed http or https address, or a bare domain made into an https one.
        address,
        /// The web-search page for the text.
        webSearch,
    };
    Kind kind = Kind::webSearch;
    /// address: the address to open; webSearch: the trimmed text to search for (the
    /// caller builds the page's address on the web-search host, kWebSearchPath with the
    /// text under kWebSearchQueryKey).
    std::string text;

    friend bool operator==(const Destination&, const Destination&) = default;
};

/// The destination of `text`, trimmed: a text starting with "http://" or "https://" that
/// is an address with a host opens as it is; a text without spaces holding a "." whose last
/// dot-piece is at least 2 letters opens as "https://" + text; anything else is searched.
/// Nothing for a blank text.
std::optional<Destination> destination(std::string_view text);

/// True for an address whose host is not the web-search provider's domain or under it:
/// Return opens it at once instead of asking.
bool isSite(const Destination& destination);

/// The host of an address that destination() gave, lower-cased, without user or port.
std::string hostOf(std::string_view address);

/// What a change of the query text did.
enum class QueryChange {
    /// The text was the same: nothing to do.
    unchanged,
    /// Schedule suggestions for the new text.
    suggest,
    /// The answer was cleared (cancel the answer chain and the box translation), then
    /// schedule suggestions.
    answerCleared,
};

/// Sets the query. Editing the field away from the answered query removes the answer;
/// a text equal to it keeps the answer.
QueryChange setQuery(SearchState& state, std::string text);

/// Removes the answer and empties the translation box; the state becomes idle. The caller
/// cancels the answer chain and the box translation. Grounding, the box's languages, the
/// suggestions and the selection stay.
void clearAnswer(SearchState& state);

/// The suggestion at `selected` when it is one, else the query.
std::string chosenText(const SearchState& state);

/// What Return does.
struct Submit {
    enum class Action {
        /// A blank text: nothing.
        nothing,
        /// Answer in place: when the query differs from `chosen`, setQuery(chosen) first
        /// (a chosen suggestion goes into the field), then ask(`trimmed`).
        ask,
        /// Open `destination` in the browser and dismiss the search.
        open,
    };
    Action action = Action::nothing;
    std::string chosen;
    std::string trimmed;
    std::optional<Destination> destination;
};

/// Return in the field, or a click on a suggestion or the destination row. In the floating
/// panel (`panelVisible`) Return always opens the browser; in the notch a site opens at
/// once, a first Return answers in place and a second Return on the same finished (done or
/// failed) answer opens the web search.
Submit submit(const SearchState& state, bool panelVisible);

/// Moves the highlighted suggestion by `step`: down from none to the first, never past
/// the last; up from the first back to none (-1). Nothing without suggestions.
void move(SearchState& state, int step);

/// Where Ctrl-Return sends the search: `text`'s destination, or that of the highlighted
/// suggestion or the query when no text is given. Nothing for a blank text.
std::optional<Destination> browserDestination(const SearchState& state,
                                              std::optional<std::string_view> text = std::nullopt);

/// How ask() began.
enum class AskStart {
    /// The calculator or the unit converter answered at once: nothing more runs.
    answered,
    /// The state is loading: run an AnswerChain for the query.
    chain,
};

/// Starts answering `trimmedQuery` (already trimmed). The caller first cancels the running
/// answer chain and suggestion fetch. Resets the answer, then tries the calculator and the
/// unit converter.
AskStart ask(SearchState& state, std::string_view trimmedQuery);

/// `text` with the first case-insensitive occurrence of `term` wrapped in "**", the
/// matched characters kept as they stand in the text; unchanged when there is none.
std::string highlight(std::string_view term, std::string_view text);

/// Whether a key change should ask the answered query again: a key is now present and the
/// answer waits for one.
bool asksAgainAfterKeyChange(const SearchState& state);

/// A key as typed, ready to store: trimmed of white space and line breaks (empty removes
/// the stored key).
std::string trimmedKey(std::string_view key);

/// A notch starts hosting the search: empty query and suggestions, no selection, no
/// answer. The caller cancels the answer chain, the suggestion fetch and the box
/// translation, and sets the host's search height to Suggestions::kFieldHeight.
void attach(SearchState& state);

/// A finished AI-style answer for screenshots; the answer's kind does not change.
void demoAnswer(SearchState& state);

} // namespace NotchCore::QueryPipeline
