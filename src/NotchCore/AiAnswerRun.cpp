/*
 * Steers one AI answer as a state machine: each step method checks the phase, updates the run and
 * returns a Step that says what to do next and how to edit the answer. begin() opens the first
 * planned attempt, piece() passes on text and sources while it streams, and ended(), refused() and
 * waited() finish the run or move on through nextAttempt(). They share the queue of attempts, the
 * set of those tried and the refusal to report. A call in the wrong phase ends the run.
 */
#include "NotchCore/AiAnswerRun.h"
#include "NotchCore/AnswerText.h"
#include "NotchCore/UnicodeText.h"

#include <algorithm>

namespace NotchCore {

namespace {

constexpr std::string_view kAutomaticModel = "auto";

// Names an attempt in m_tried. The grounding is part of the key, so one model can be tried twice,
// once with it and once without.
std::string attemptKey(const AiAttempt& attempt)
{
    return attempt.model + (attempt.grounded ? "|true" : "|false");
}

std::vector<AnswerSource> withoutEncyclopedia(std::vector<AnswerSource> sources)
{
    std::erase_if(sources, [](const AnswerSource& s) { return s.title == kEncyclopediaSourceLabel; });
    return sources;
}

std::string withGrounding(const AiAttempt& attempt)
{
    return attempt.model + (attempt.grounded ? " + Google Search" : "");
}

} // namespace

AiAnswerRun::AiAnswerRun(Setup setup, std::function<bool()> cancelled)
    : m_cancelled(std::move(cancelled))
    , m_sources(std::move(setup.sources))
    , m_encyclopediaPage(std::move(setup.encyclopediaPage))
{
    const std::vector<AiAttempt> attempts = plan(models(setup.preferredModel, setup.availableModels),
                                                 setup.groundingRefused);
    m_plan.assign(attempts.begin(), attempts.end());
}

std::vector<std::string> AiAnswerRun::models(std::string_view preferredModel,
                                             const std::vector<std::string>& availableModels)
{
    std::vector<std::string> out;
    const std::string preferred = detail::trimmed(preferredModel, &detail::isBlank);
    if (!preferred.empty() && preferred != kAutomaticModel)
        out.push_back(preferred);
    // The preferred model may come again in this list; the repeat stays, and nextAttempt() skips
    // it.
    out.insert(out.end(), availableModels.begin(), availableModels.end());
    if (out.empty())
        out.emplace_back(GeminiSearch::kDefaultModel);
    return out;
}

std::vector<AiAttempt> AiAnswerRun::plan(const std::vector<std::string>& models, bool groundingRefused)
{
    std::vector<AiAttempt> out;
    // Models A, B and C give A and B grounded, then A, B and C ungrounded: five attempts.
    if (!groundingRefused)
        for (std::size_t i = 0; i < std::min(models.size(), kMaxGroundedAttempts); ++i)
            out.push_back({models[i], true});
    for (const std::string& model : models)
        out.push_back({model, false});
    return out;
}

AiAnswerRun::Step AiAnswerRun::begin()
{
    Step step;
    if (refuse(Phase::Ready, step))
        return step;
    nextAttempt(step);
    return step;
}

AiAnswerRun::Step AiAnswerRun::piece(const GeminiSearch::Chunk& chunk)
{
    Step step;
    if (refuse(Phase::Streaming, step))
        return step;
    step.next = Next::Read;
    // A piece may bring sources alone. They are kept in m_sources, so the StartAnswer of a later
    // first text still lists them.
    if (!chunk.text.empty()) {
        if (!m_started) {
            // The encyclopedia entry leaves the list while text streams; ended() puts it back at
            // the end.
            m_sources = withoutEncyclopedia(std::move(m_sources));
            step.edits.emplace_back(StartAnswer{m_attempt.grounded, m_sources});
        }
        step.edits.emplace_back(AppendText{chunk.text});
        m_started = true;
    }
    // Skipping known sources keeps the shown list free of repeats, as services may send the same
    // page with several pieces.
    for (const AnswerSource& source : chunk.sources) {
        if (std::find(m_sources.begin(), m_sources.end(), source) != m_sources.end())
            continue;
        m_sources.push_back(source);
        step.edits.emplace_back(AddSource{source});
    }
    return step;
}

AiAnswerRun::Step AiAnswerRun::ended()
{
    Step step;
    if (refuse(Phase::Streaming, step))
        return step;
    // A stream that ends without any text is no answer, so the next attempt gets its turn. No
    // error is recorded for it.
    if (!m_started) {
        nextAttempt(step);
        return step;
    }
    step.log.push_back("Search: answered with " + m_attempt.model
                       + (m_attempt.grounded ? " + Google Search" : " (no search grounding)"));
    if (m_encyclopediaPage) {
        // A grounding page may carry the encyclopedia's label too; the page found for the
        // query is the one listed, once and last.
        m_sources = withoutEncyclopedia(std::move(m_sources));
        m_sources.push_back({std::string(kEncyclopediaSourceLabel), *m_encyclopediaPage});
        step.edits.emplace_back(SetSources{m_sources});
    }
    return finish(std::move(step), true);
}

AiAnswerRun::Step AiAnswerRun::refused(const GeminiSearch::APIError& error)
{
    Step step;
    if (refuse(Phase::Streaming, step))
        return step;
    // Such a refusal ends the run at once, even with attempts left in the plan.
    if (!error.retryable()) {
        step.log.push_back("Search: " + m_attempt.model + " failed: " + error.message);
        step.edits.emplace_back(Fail{error.message});
        return finish(std::move(step), false);
    }

    step.log.push_back("Search: " + withGrounding(m_attempt) + " refused (HTTP " + std::to_string(error.status)
                       + "): " + error.raw);
    // The ungrounded attempts stay queued, so the same model can still answer without search.
    if (error.status == 429 && m_attempt.grounded) {
        step.groundingRefused = true;
        std::erase_if(m_plan, [](const AiAttempt& a) { return a.grounded; });
    }
    // The suggested model goes to the front and keeps the grounding of the refused attempt. If
    // that pair was tried before, nextAttempt() passes over it.
    if (error.status == 404)
        if (auto model = GeminiSearch::suggestedModel(error.raw))
            m_plan.push_front({std::move(*model), m_attempt.grounded});
    // Picks the refusal the user reads if every attempt fails. The first one stays, but a 429
    // replaces any, and a stored 404 gives way to whatever follows: 404 then 503 reports the 503,
    // while 503 then 404 keeps the 503.
    if (!m_lastError || error.status == 429 || m_lastError->status == 404)
        m_lastError = error;

    // No attempt is taken from the plan yet; waited() does that, after asking again whether the
    // run was cancelled.
    if (error.status == 503) {
        step.next = Next::Wait;
        step.waitSeconds = kOverloadedWaitSeconds;
        m_phase = Phase::Waiting;
        return step;
    }
    nextAttempt(step);
    return step;
}

AiAnswerRun::Step AiAnswerRun::failed(std::string_view description)
{
    Step step;
    if (refuse(Phase::Streaming, step))
        return step;
    step.log.push_back("Search: " + m_attempt.model + " failed: " + std::string(description));
    step.edits.emplace_back(Fail{std::string(description)});
    return finish(std::move(step), false);
}

AiAnswerRun::Step AiAnswerRun::waited()
{
    Step step;
    if (refuse(Phase::Waiting, step))
        return step;
    nextAttempt(step);
    return step;
}

// Guards every step: on true the caller must return `step` as it is. The reset leaves no edits or
// log lines, and a default Step already says Finish. Without a cancel function the run counts as
// not cancelled.
bool AiAnswerRun::refuse(Phase expected, Step& step)
{
    if (m_phase == expected && !(m_cancelled && m_cancelled()))
        return false;
    m_phase = Phase::Finished;
    step = Step{};
    return true;
}

void AiAnswerRun::nextAttempt(Step& step)
{
    // The limit counts attempts that were started; a skipped repeat leaves m_tried at its size and
    // costs nothing.
    while (m_tried.size() < kMaxAttempts && !m_plan.empty()) {
        AiAttempt attempt = std::move(m_plan.front());
        m_plan.pop_front();
        if (!m_tried.insert(attemptKey(attempt)).second)
            continue;
        m_attempt = std::move(attempt);
        // Reset for each attempt, so that its first text replaces the answer instead of adding to
        // it.
        m_started = false;
        m_phase = Phase::Streaming;
        step.next = Next::Open;
        step.attempt = m_attempt;
        return;
    }
    // When streams merely ended empty there is no error to show, and the step finishes as not
    // answered without a Fail edit.
    if (m_lastError)
        step.edits.emplace_back(Fail{m_lastError->message});
    step = finish(std::move(step), false);
}

AiAnswerRun::Step AiAnswerRun::finish(Step step, bool answered)
{
    m_phase = Phase::Finished;
    step.next = Next::Finish;
    step.answered = answered;
    return step;
}

} // namespace NotchCore
