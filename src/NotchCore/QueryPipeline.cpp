/*
 * Turns the text of the search field into a decision: open an address, search the web or answer in
 * place. submit() takes its text from chosenText(), classifies it with destination() and isSite(),
 * and only reports an action; ask() is the step that changes the state and starts an answer. The
 * two are tied together by answeredQuery, which ask() fills with the trimmed text: setQuery()
 * compares the field with it to see whether the answer still belongs there, and submit() uses it
 * to recognise a second Return.
 */
#include "NotchCore/QueryPipeline.h"

#include "NotchCore/AnswerText.h"
#include "NotchCore/SearchText.h"
#include "NotchCore/SmartAnswers.h"
#include "NotchCore/UnicodeText.h"
#include "NotchCore/WebLink.h"

#include <algorithm>

namespace NotchCore::QueryPipeline {

namespace {

// Expects trimmed text, so a space found here lies between words and marks a phrase rather than a
// domain.
std::optional<Destination> bareDomain(std::string_view trimmed)
{
    if (trimmed.find(' ') != std::string_view::npos || trimmed.find('.') == std::string_view::npos)
        return std::nullopt;
    const std::u32string text = detail::toUtf32(trimmed);
    std::u32string last;
    // Keeps the last non-empty piece, so a trailing dot does no harm: "example.com." still yields
    // "com". Without a further dot, min() turns npos into the text's size, and the next start lies
    // past the end and stops the loop.
    for (std::size_t from = 0; from <= text.size();) {
        const std::size_t dot = std::min(text.find(U'.', from), text.size());
        if (dot > from)
            last = text.substr(from, dot - from);
        from = dot + 1;
    }
    // Counts whole characters, not bytes, so non-Latin endings are measured fairly. "3.14" ends in
    // "14" and is left to the web search. The size test also rejects text made only of dots, for
    // which all_of() on an empty list would be true.
    const auto characters = detail::characters(detail::toUtf8(last));
    if (characters.size() < 2 || !std::all_of(characters.begin(), characters.end(), [](const std::u32string& c) {
            return detail::isLetterCharacter(c);
        }))
        return std::nullopt;
    std::string address = "https://" + std::string(trimmed);
    if (!webLink(address))
        return std::nullopt;
    return Destination{Destination::Kind::address, std::move(address)};
}

// A failed answer counts as finished, so another Return on it leads to the browser instead of
// repeating the failure. Loading and needsKey do not count.
bool isFinished(const AnswerState& state)
{
    return state.phase == AnswerPhase::done || state.phase == AnswerPhase::failed;
}

} // namespace

std::string hostOf(std::string_view address)
{
    // Lower-cased because isSite() compares it byte for byte with the lower-case kWebSearchDomain.
    return detail::lowercased(linkHost(address));
}

std::optional<Destination> destination(std::string_view text)
{
    const std::string trimmed = detail::trimmedWhitespace(text);
    if (trimmed.empty())
        return std::nullopt;
    if (webLink(trimmed))
        return Destination{Destination::Kind::address, trimmed};
    if (auto site = bareDomain(trimmed))
        return site;
    return Destination{Destination::Kind::webSearch, trimmed};
}

bool isSite(const Destination& destination)
{
    if (destination.kind != Destination::Kind::address)
        return false;
    const std::string host = hostOf(destination.text);
    // For "maps.google.com" the host has 15 characters and the domain 10, so the character at
    // index 4 must be the dot. "notgoogle.com" has a "t" there and counts as a site.
    const std::string domain(kWebSearchDomain);
    // Under the provider's domain means the domain itself or one of its subdomains, never
    // another domain that merely ends in the same letters.
    const bool underProvider = host == domain
        || (host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.');
    return !underProvider;
}

QueryChange setQuery(SearchState& state, std::string text)
{
    if (text == state.query)
        return QueryChange::unchanged;
    state.query = std::move(text);
    if (state.answerState.phase == AnswerPhase::idle)
        return QueryChange::suggest;
    // An exact comparison: a space added after the answered text is an edit too and removes the
    // answer.
    if (state.query != state.answeredQuery) {
        clearAnswer(state);
        return QueryChange::answerCleared;
    }
    return QueryChange::suggest;
}

void clearAnswer(SearchState& state)
{
    state.answer.clear();
    state.sources.clear();
    // With this empty, asksAgainAfterKeyChange() has nothing to repeat and submit() cannot take a
    // new text for the old answer.
    state.answeredQuery.clear();
    state.dictionary.reset();
    state.wiki.reset();
    state.answerKind = AnswerKind::ai;
    state.conversion.reset();
    state.webImage.reset();
    state.trOutput.clear();
    state.trInput.clear();
    // The box translation is cancelled with the answer; a spinner left on would spin for
    // a request that no longer runs.
    state.trBusy = false;
    state.answerState = {};
}

std::string chosenText(const SearchState& state)
{
    // A selection beyond the end of a list that has since become shorter falls back to the query.
    if (state.selected >= 0 && static_cast<std::size_t>(state.selected) < state.suggestions.size())
        return state.suggestions[static_cast<std::size_t>(state.selected)];
    return state.query;
}

Submit submit(const SearchState& state, bool panelVisible)
{
    Submit result;
    result.chosen = chosenText(state);
    result.trimmed = detail::trimmedWhitespace(result.chosen);
    if (result.trimmed.empty())
        return result;
    result.destination = destination(result.trimmed);
    const bool site = result.destination && isSite(*result.destination);
    // Compared with the trimmed text because that is what ask() stores. While the same question is
    // still loading this is false, so Return in the notch asks again.
    const bool sameFinishedAnswer = isFinished(state.answerState) && state.answeredQuery == result.trimmed;
    // In the notch "2+2" is first asked; once ask() has finished it, the same Return falls through
    // to open, with a webSearch destination. With the panel visible the first test fails at once.
    if (!panelVisible && !site && !sameFinishedAnswer)
        result.action = Submit::Action::ask;
    else if (result.destination)
        result.action = Submit::Action::open;
    return result;
}

void move(SearchState& state, int step)
{
    if (state.suggestions.empty())
        return;
    // Computed in long long so that a large step cannot overflow int. With 3 suggestions, step 1
    // from index 2 gives min(3, 2) = 2, and step -1 from index 0 gives -1.
    const long long last = static_cast<long long>(state.suggestions.size()) - 1;
    const long long next = std::min(static_cast<long long>(state.selected) + step, last);
    state.selected = next < 0 ? -1 : static_cast<int>(next);
}

std::optional<Destination> browserDestination(const SearchState& state, std::optional<std::string_view> text)
{
    // A given text wins even when it is blank; the result is then nothing, not the highlighted
    // suggestion.
    return destination(text ? std::string(*text) : chosenText(state));
}

// The view must not point into the state's suggestions, answer or answeredQuery: they are
// overwritten below while the view is still to be read by the calculator and the converter.
AskStart ask(SearchState& state, std::string_view trimmedQuery)
{
    state.suggestions.clear();
    state.selected = -1;
    state.answer.clear();
    state.sources.clear();
    state.answeredQuery = std::string(trimmedQuery);
    state.dictionary.reset();
    state.wiki.reset();
    state.answerKind = AnswerKind::ai;
    state.answerGrounded = true;
    state.conversion.reset();
    state.webImage.reset();
    // The calculator goes first, so a text that both helpers could read becomes a calculation.
    // Either one finishes the answer here, without a loading phase.
    if (auto calc = SmartAnswers::calculate(trimmedQuery)) {
        state.answerKind = AnswerKind::calc;
        state.conversion = std::move(calc);
        state.answerState = {AnswerPhase::done, {}};
        return AskStart::answered;
    }
    if (auto units = SmartAnswers::convertUnits(trimmedQuery)) {
        state.answerKind = AnswerKind::conversion;
        state.conversion = std::move(units);
        state.answerState = {AnswerPhase::done, {}};
        return AskStart::answered;
    }
    state.answerState = {AnswerPhase::loading, {}};
    return AskStart::chain;
}

std::string highlight(std::string_view term, std::string_view text)
{
    // Searched as UTF-32 so that the cuts fall between code points. The marked length comes from
    // the match, not from the term: "kili" in "Mount Kilimanjaro" gives "Mount **Kili**manjaro".
    const std::u32string wide = detail::toUtf32(text);
    const auto match = detail::findIgnoringCase(wide, detail::toUtf32(term));
    if (match.offset == std::u32string::npos)
        return std::string(text);
    const std::u32string_view view(wide);
    return detail::toUtf8(view.substr(0, match.offset)) + "**" + detail::toUtf8(view.substr(match.offset, match.length))
        + "**" + detail::toUtf8(view.substr(match.offset + match.length));
}

bool asksAgainAfterKeyChange(const SearchState& state)
{
    return (state.hasGeminiKey || state.hasTavilyKey) && state.answerState.phase == AnswerPhase::needsKey
        && !state.answeredQuery.empty();
}

std::string trimmedKey(std::string_view key)
{
    return detail::trimmedWhitespace(key);
}

void attach(SearchState& state)
{
    // Emptied directly rather than through setQuery(), since no suggestions are to be scheduled
    // for an empty field.
    state.query.clear();
    state.suggestions.clear();
    state.selected = -1;
    clearAnswer(state);
}

void demoAnswer(SearchState& state)
{
    state.suggestions.clear();
    // Matching the query keeps setQuery() from clearing the answer until the text is really
    // edited.
    state.answeredQuery = state.query;
    state.answer = "Mount Kilimanjaro is **5,895 m (19,341 ft)** tall, making it the highest mountain in Africa and "
                   "the tallest free-standing mountain in the world. Its summit, Uhuru Peak, sits on the Kibo "
                   "volcanic cone in Tanzania.";
    state.sources = {{"britannica.com", "https://www.britannica.com/"},
                     {std::string(kEncyclopediaSourceLabel), "https://en.wikipedia.org/"}};
    state.answerState = {AnswerPhase::done, {}};
}

} // namespace NotchCore::QueryPipeline
