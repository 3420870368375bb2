/*
 * Decides when typed text is worth a request and whether a reply may still change the search
 * state. Both schedulers keep one waiting request and a generation counter: an edit replaces the
 * request, due() hands it out after the pause, and the reply must bring back the current
 * generation to be written. The height functions then derive the surface size from that same
 * state.
 */
#include "NotchCore/SearchSuggestions.h"
#include "NotchCore/JsonDepth.h"

#include "NotchCore/AnswerText.h"
#include "NotchCore/UnicodeText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace NotchCore {

namespace Suggestions {

std::vector<std::pair<std::string, std::string>> queryItems(std::string_view trimmedText)
{
    return {{"client", "firefox"}, {"q", std::string(trimmedText)}};
}

std::optional<std::vector<std::string>> parse(std::string_view body)
{
    const auto json = parseJson(body);
    if (json.is_discarded() || !json.is_array() || json.size() < 2 || !json[1].is_array())
        return std::nullopt;
    std::vector<std::string> out;
    for (const auto& item : json[1]) {
        // The loop runs past the five kept entries on purpose: a non-string anywhere rejects the
        // whole reply.
        if (!item.is_string())
            return std::nullopt;
        if (out.size() < kMaxShown)
            out.push_back(item.get<std::string>());
    }
    return out;
}

} // namespace Suggestions

std::optional<SuggestionSchedule::Fetch> SuggestionSchedule::schedule(SearchState& state, Seconds now)
{
    // Comes before the early return, so a reply already on its way is refused even when no new
    // fetch follows.
    cancel();
    state.selected = -1;
    const std::string text = detail::trimmed(state.query, &detail::isBlank);
    if (detail::characterCount(text) < Suggestions::kMinimumLength || state.answerState.phase != AnswerPhase::idle) {
        state.suggestions.clear();
        return std::nullopt;
    }
    // Typing at 10.0 s makes this due at 10.14; another change at 10.1 replaces it with one due at
    // 10.24.
    m_pending = Fetch{m_generation, text, now + Suggestions::kPause};
    return m_pending;
}

void SuggestionSchedule::cancel()
{
    ++m_generation;
    m_pending.reset();
}

std::optional<SuggestionSchedule::Fetch> SuggestionSchedule::due(Seconds now)
{
    if (!m_pending || now < m_pending->dueAt)
        return std::nullopt;
    auto fetch = std::move(m_pending);
    // A moved-from optional still holds a value, so without the reset the same fetch would be
    // handed out again. The generation stays, letting its reply match.
    m_pending.reset();
    return fetch;
}

bool SuggestionSchedule::accept(SearchState& state, std::uint64_t generation, std::string_view body) const
{
    // A waiting fetch already owns the current generation but has not been handed out, so no reply
    // can belong to it.
    if (generation != m_generation || m_pending || state.answerState.phase != AnswerPhase::idle)
        return false;
    auto list = Suggestions::parse(body);
    if (!list)
        return false;
    state.suggestions = std::move(*list);
    return true;
}

std::optional<TranslationBox::Request> TranslationBox::edit(SearchState& state, std::string text, Seconds now)
{
    if (text == state.trInput)
        return std::nullopt;
    state.trInput = std::move(text);
    if (state.answerKind != AnswerKind::translation)
        return std::nullopt;
    cancel(state);
    const std::string trimmed = detail::trimmedWhitespace(state.trInput);
    if (trimmed.empty()) {
        state.trOutput.clear();
        return std::nullopt;
    }
    state.trBusy = true;
    m_pending = Request{m_generation, trimmed, state.trSource, state.trTarget, now + kPause};
    return m_pending;
}

std::optional<TranslationBox::Request> TranslationBox::due(Seconds now)
{
    if (!m_pending || now < m_pending->dueAt)
        return std::nullopt;
    auto request = std::move(m_pending);
    m_pending.reset();
    return request;
}

bool TranslationBox::result(SearchState& state, std::uint64_t generation, const std::optional<std::string>& translated)
{
    if (generation != m_generation || m_pending)
        return false;
    // Retires the request, so a second result for it is refused. A missing translation still ends
    // the busy state but keeps the old output.
    ++m_generation;
    state.trBusy = false;
    if (translated)
        state.trOutput = *translated;
    return true;
}

void TranslationBox::cancel(SearchState& state)
{
    ++m_generation;
    m_pending.reset();
    state.trBusy = false;
}

void TranslationBox::swapLanguages(SearchState& state)
{
    // Must precede the swap, or a late result would overwrite the new output with text in the
    // wrong language.
    cancel(state);
    std::swap(state.trSource, state.trTarget);
    std::string oldInput = std::move(state.trInput);
    state.trInput = std::move(state.trOutput);
    state.trOutput = std::move(oldInput);
}

namespace SearchSizes {

double searchHeight(const SearchState& state)
{
    const double content = state.answerContentHeight;
    switch (state.answerState.phase) {
    case AnswerPhase::needsKey:
        return kKeyPromptHeight;
    case AnswerPhase::idle:
        if (state.suggestions.empty())
            return kFieldHeight;
        // Three suggestions give 120 + 3 * 30 = 210.
        return kSuggestionsBase
            + kSuggestionRow * static_cast<double>(std::min(state.suggestions.size(), Suggestions::kMaxShown));
    default:
        break;
    }
    if (state.answerKind == AnswerKind::translation || state.conversion)
        return std::min(kMaxAnswerHeight, std::max(kMinBoxContent, content) + kAnswerChrome);
    const bool imageKnown = state.webImage || (state.wiki && state.wiki->image);
    const double image = !state.dictionary && imageKnown ? kImageRoom : 0;
    const double sources = state.sources.empty() ? 0 : kSourcesRow;
    // With a picture, sources and content 50: 104 + 34 + 184 = 322; content 150 would give 368 and
    // is capped at 340.
    return std::min(kMaxAnswerHeight, std::max({kMinContent, image, content}) + sources + kAnswerChrome);
}

bool reportContentHeight(SearchState& state, double height)
{
    // Compares with the stored height, so small moves add up: from 100, 100.4 is ignored but 100.8
    // is stored.
    if (!std::isfinite(height) || !(std::fabs(height - state.answerContentHeight) > kLeastContentChange))
        return false;
    state.answerContentHeight = height;
    return true;
}

} // namespace SearchSizes

} // namespace NotchCore
