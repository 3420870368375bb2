#pragma once

#include "NotchCore/SearchState.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The background duties of the quick-search model: suggestions while the user types, the
// translation box's own translations, and the height of the search surface. Times are
// seconds on one monotonic clock that the caller reads (the platform's injectable clock);
// nothing here reads a clock or sleeps.
namespace NotchCore {

namespace Suggestions {

using Seconds = std::chrono::duration<double>;

/// The pause in typing before suggestions are asked for.
inline constexpr Seconds kPause{0.14};
/// Shortest text (after trimming spaces and tabs) that is sent, in characters.
inline constexpr std::size_t kMinimumLength = 2;
/// Most suggestions shown.
inline constexpr std::size_t kMaxShown = 5;
/// The suggestion request: GET on the suggestion host, this path, queryItems() in order.
inline constexpr std::string_view kPath = "/complete/search";

/// "client" = "firefox", then "q" = the trimmed text (values plain; the caller encodes them).
std::vector<std::pair<std::string, std::string>> queryItems(std::string_view trimmedText);

/// The suggestions of a reply body: a JSON array of at least 2 elements whose element 1
/// is an array of strings; the first kMaxShown of them. Nothing for any other body.
std::optional<std::vector<std::string>> parse(std::string_view body);

} // namespace Suggestions

/// At most one suggestion request per pause in typing, and none whose answer is stale.
class SuggestionSchedule {
public:
    using Seconds = Suggestions::Seconds;

    /// A request to send once `dueAt` has come.
    struct Fetch {
        std::uint64_t generation = 0;
        std::string text;
        Seconds dueAt{0};

        friend bool operator==(const Fetch&, const Fetch&) = default;
    };

    /// After every change of the query: the selection goes back to none; a text shorter
    /// than kMinimumLength, or any answer state but idle, empties the suggestions; otherwise
    /// a fetch of the trimmed text is scheduled (the current suggestions stay until its
    /// reply). A waiting or running fetch is dropped in any case.
    std::optional<Fetch> schedule(SearchState& state, Seconds now);
    /// Drops the waiting or running fetch (an answer was asked for).
    void cancel();

    /// The fetch waiting for its pause, if any.
    const std::optional<Fetch>& pending() const { return m_pending; }
    /// The waiting fetch once its pause has passed at `now`, handed out once.
    std::optional<Fetch> due(Seconds now);
    /// A reply for `generation`: the suggestions become its list when the fetch is still
    /// the current one and the answer state still idle. True when they were written.
    bool accept(SearchState& state, std::uint64_t generation, std::string_view body) const;

private:
    std::uint64_t m_generation = 0;
    std::optional<Fetch> m_pending;
};

/// The translation box's translations: every edit of its source text is translated again
/// after a pause, and only the last edit's translation is written.
class TranslationBox {
public:
    using Seconds = Suggestions::Seconds;

    static constexpr Seconds kPause{0.3};

    struct Request {
        std::uint64_t generation = 0;
        /// Trimmed.
        std::string text;
        std::string source;
        std::string target;
        Seconds dueAt{0};

        friend bool operator==(const Request&, const Request&) = default;
    };

    /// The box's source text became `text` (the user typed). A different text while the
    /// answer is a translation schedules its translation; an emptied box empties the output
    /// at once.
    std::optional<Request> edit(SearchState& state, std::string text, Seconds now);
    /// The waiting request once its pause has passed at `now`, handed out once.
    std::optional<Request> due(Seconds now);
    /// The translation of request `generation` came back (nothing when the service gave
    /// none): written only while that request is the current one.
    bool result(SearchState& state, std::uint64_t generation, const std::optional<std::string>& translated);
    /// Drops the waiting or running translation (the answer was cleared); the spinner stops.
    void cancel(SearchState& state);
    /// Exchanges the two languages and the two texts without asking for a translation; a
    /// translation still on its way in the old direction is dropped.
    void swapLanguages(SearchState& state);

    const std::optional<Request>& pending() const { return m_pending; }

private:
    std::uint64_t m_generation = 0;
    std::optional<Request> m_pending;
};

/// The height of the notch's search surface, in points.
namespace SearchSizes {

inline constexpr double kFieldHeight = 112;
inline constexpr double kSuggestionsBase = 120;
inline constexpr double kSuggestionRow = 30;
inline constexpr double kKeyPromptHeight = 272;
inline constexpr double kMaxAnswerHeight = 340;
/// Least content counted for translation and conversion answers, and for the others.
inline constexpr double kMinBoxContent = 40;
inline constexpr double kMinContent = 20;
inline constexpr double kImageRoom = 104;
/// The fixed part of an answer's height: 60 + 4 + 120.
inline constexpr double kAnswerChrome = 184;
inline constexpr double kSourcesRow = 34;
/// A measured content height must move by more than this to count.
inline constexpr double kLeastContentChange = 0.5;

/// The height for the state: the field alone, the field with suggestions, the key prompt,
/// or an answer of the measured content height.
double searchHeight(const SearchState& state);

/// The answer card measured its content: stored when it moved by more than
/// kLeastContentChange. True when stored (the height is then computed again).
bool reportContentHeight(SearchState& state, double height);

} // namespace SearchSizes

} // namespace NotchCore
