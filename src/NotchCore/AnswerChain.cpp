/*
 * Leads one query through its possible answers in turn: conversion, translation, dictionary, web,
 * encyclopedia and AI. m_next names the source asked next, and each result method ignores a call
 * that accepts() turns down. Otherwise it writes the answer into the SearchState and finishes, or
 * moves m_next on to the next source. The keys decide whether the web and AI steps are asked at
 * all. The returned strings are lines for the log.
 */
#include "NotchCore/AnswerChain.h"

#include "NotchCore/QueryPipeline.h"

#include <algorithm>

namespace NotchCore {

AnswerChain::AnswerChain(std::string query, Keys keys) : m_query(std::move(query)), m_keys(keys) {}

void AnswerChain::cancel()
{
    m_cancelled = true;
    finish();
}

std::vector<std::string> AnswerChain::currency(SearchState& state, const std::optional<Conversion>& conversion)
{
    if (!accepts(Ask::currency))
        return {};
    if (conversion) {
        state.answerKind = AnswerKind::conversion;
        state.conversion = conversion;
        state.answerState = {AnswerPhase::done, {}};
        finish();
        return {};
    }
    // Kept as a member because translated() needs its target and text again; the result supplies
    // only the source language and the translated text.
    m_translation = SmartAnswers::translationRequest(m_query);
    if (m_translation)
        m_next = Ask::translation;
    else
        m_next = Ask::dictionary;
    return {};
}

std::vector<std::string> AnswerChain::translated(SearchState& state,
                                                 const std::optional<SmartAnswers::Translation>& result)
{
    if (!accepts(Ask::translation))
        return {};
    // A translation that brought nothing is not a failure: the query goes on to the dictionary as
    // if none had been asked for.
    if (!result || !m_translation) {
        m_next = Ask::dictionary;
        return {};
    }
    state.answerKind = AnswerKind::translation;
    // Chinese keeps its script variant (zh-CN, zh-TW); every other language its bare code.
    state.trSource = result->source.starts_with("zh") ? result->source : result->source.substr(0, 2);
    state.trTarget = m_translation->target;
    state.trInput = m_translation->text;
    state.trOutput = result->text;
    state.answerState = {AnswerPhase::done, {}};
    finish();
    return {};
}

std::vector<std::string> AnswerChain::defined(SearchState& state, const std::optional<DictEntry>& entry)
{
    if (!accepts(Ask::dictionary))
        return {};
    if (entry) {
        state.dictionary = entry;
        state.answerKind = AnswerKind::dictionary;
        state.answerState = {AnswerPhase::done, {}};
        finish();
        return {};
    }
    afterDictionary();
    return {};
}

// Without a Tavily key the web step is left out and the encyclopedia comes next.
void AnswerChain::afterDictionary()
{
    m_next = m_keys.hasTavilyKey ? Ask::webAnswer : Ask::encyclopedia;
}

std::vector<std::string> AnswerChain::webAnswered(SearchState& state, const WebAnswer& result)
{
    if (!accepts(Ask::webAnswer))
        return {};
    // An empty answer passes the query on, even if the result has sources; nothing of it reaches
    // the state.
    if (result.answer.empty()) {
        m_next = Ask::encyclopedia;
        return {};
    }
    state.answerKind = AnswerKind::web;
    state.answer = result.answer;
    // Copies at most kMaxWebSources; the smaller of the two counts keeps the end iterator inside a
    // shorter list.
    state.sources.assign(result.sources.begin(),
                         result.sources.begin() + static_cast<std::ptrdiff_t>(std::min(result.sources.size(), kMaxWebSources)));
    state.webImage = result.image;
    state.answerState = {AnswerPhase::done, {}};
    finish();
    return {"Search: answered by Tavily"};
}

std::vector<std::string> AnswerChain::webFailed(SearchState& state, std::string_view description)
{
    if (!accepts(Ask::webAnswer))
        return {};
    std::vector<std::string> log{"Search: Tavily failed: " + std::string(description)};
    // With a Gemini key the AI may still answer, so the failure is only logged. Without one it
    // becomes the answer's state, and the encyclopedia is not asked.
    if (m_keys.hasGeminiKey) {
        m_next = Ask::encyclopedia;
        return log;
    }
    state.answerState = AnswerState::failed(std::string(description));
    finish();
    return log;
}

// Unlike webFailed(), this moves on whatever keys there are, and leaves both the state and the log
// alone.
std::vector<std::string> AnswerChain::webUnavailable(SearchState&)
{
    if (accepts(Ask::webAnswer))
        m_next = Ask::encyclopedia;
    return {};
}

std::vector<std::string> AnswerChain::encyclopedia(SearchState& state, const std::optional<WikiSummary>& summary)
{
    if (!accepts(Ask::encyclopedia))
        return {};
    // The state gets the summary even when the AI is asked next. The copy in m_summary is what
    // aiFinished() falls back on.
    state.wiki = summary;
    m_summary = summary;
    if (m_keys.hasGeminiKey) {
        m_next = Ask::ai;
        return {};
    }
    if (!showEncyclopedia(state, m_summary))
        state.answerState = AnswerState::failed(std::string(QueryPipeline::kNoQuickAnswer));
    finish();
    return {};
}

std::vector<std::string> AnswerChain::aiFinished(SearchState& state, bool answered)
{
    if (!accepts(Ask::ai))
        return {};
    finish();
    // Only the phase is set here; the text and sources in the state are left as they stand.
    if (answered) {
        state.answerState = {AnswerPhase::done, {}};
        return {};
    }
    // A failure sentence the AI answer set itself says more than the general one.
    if (!showEncyclopedia(state, m_summary) && state.answerState.phase != AnswerPhase::failed)
        state.answerState = AnswerState::failed(std::string(QueryPipeline::kNoAnswerCameBack));
    return {};
}

// Replaces the kind, text and sources together, so nothing of a half-written AI answer remains.
// Without a summary it changes nothing and returns false, which leaves the failure sentence to the
// caller.
bool AnswerChain::showEncyclopedia(SearchState& state, const std::optional<WikiSummary>& summary)
{
    if (!summary)
        return false;
    state.answerKind = AnswerKind::wikipedia;
    state.answer = QueryPipeline::highlight(summary->title, summary->extract);
    state.sources = {{std::string(kEncyclopediaSourceLabel), summary->page}};
    state.answerState = {AnswerPhase::done, {}};
    return true;
}

std::string_view toString(AnswerChain::Ask ask)
{
    switch (ask) {
    case AnswerChain::Ask::currency: return "currency";
    case AnswerChain::Ask::translation: return "translation";
    case AnswerChain::Ask::dictionary: return "dictionary";
    case AnswerChain::Ask::webAnswer: return "webAnswer";
    case AnswerChain::Ask::encyclopedia: return "encyclopedia";
    case AnswerChain::Ask::ai: return "ai";
    case AnswerChain::Ask::finished: return "finished";
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // about a case left out.
    return "finished";
}

} // namespace NotchCore
