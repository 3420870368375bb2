/*
 * Carries one AI answer from the stored key to the final callback. A shared Run travels through
 * the asynchronous steps: the key is read, the models are listed, then a plan is made that decides
 * everything after. Each step of the plan goes through drive(), which applies its edits to the
 * search state and then opens a stream, keeps reading, waits or finishes. Stream and timer events
 * go back to the plan, and the step it returns enters drive() again.
 */
#include "Features/Search/AiAnswers.h"

#include "Base/Prefs.h"
#include "Features/Search/GeminiClient.h"
#include "Features/Search/QuickSearch.h"
#include "Platform/Clock.h"
#include "Platform/KeyFile.h"
#include "Platform/Log.h"

#include <QPointer>

#include <algorithm>
#include <optional>
#include <variant>

using NotchCore::AiAnswerRun;
using NotchCore::AnswerPhase;
using NotchCore::SearchState;

// The state of one answer, kept alive by the callbacks that capture it. The guarded pointers turn
// null when their objects are destroyed, which is how a run learns that it is cancelled.
struct AiAnswers::Run {
    QString query;
    QString key;
    QPointer<QuickSearch> search;
    QPointer<QObject> context;
    std::function<void(bool)> done;
    // Empty until the model list has arrived; drive() and the stream callbacks rely on it being
    // set.
    std::optional<AiAnswerRun> plan;
    Platform::WebHandle stream;

    // The chain that asked has moved on (a newer query, a cleared answer).
    bool cancelled() const { return context.isNull() || search.isNull(); }
};

namespace {

// Writes one edit of the run into the search state.
struct Apply {
    SearchState& state;
    void operator()(const AiAnswerRun::StartAnswer& start) const
    {
        // Text and sources of an earlier attempt are replaced here, so a new attempt does not
        // append to the old one's text.
        state.answer.clear();
        state.answerKind = NotchCore::AnswerKind::ai;
        state.answerGrounded = start.grounded;
        state.sources = start.sources;
        state.answerState = {AnswerPhase::streaming, {}};
    }
    void operator()(const AiAnswerRun::AppendText& append) const { state.answer += append.text; }
    void operator()(const AiAnswerRun::AddSource& add) const { state.sources.push_back(add.source); }
    void operator()(const AiAnswerRun::SetSources& set) const { state.sources = set.sources; }
    void operator()(const AiAnswerRun::Fail& fail) const
    {
        // Only the state changes; text that has already streamed in stays.
        state.answerState = NotchCore::AnswerState::failed(fail.message);
    }
};

} // namespace

AiAnswers::AiAnswers(const Collaborators& collaborators) : m_parts(collaborators)
{
}

AiAnswers::~AiAnswers() = default;

void AiAnswers::run(const QString& query, QuickSearch& search, QObject* context, std::function<void(bool)> done)
{
    auto run = std::make_shared<Run>();
    run->query = query;
    run->search = &search;
    run->context = context;
    run->done = std::move(done);
    // Without a key the empty one is sent, and the service's refusal is shown.
    m_parts.keys.read(
        Platform::KeyFile::kGemini, context, [this, run](Platform::KeyFile::Status status, const QString& key) {
            // Checked again after each asynchronous hop, because start() dereferences the search,
            // which may be gone by then.
            if (run->cancelled())
                return;
            run->key = status == Platform::KeyFile::Status::Done ? key : QString();
            m_parts.gemini.availableModels(run->key, run->context, [this, run](std::vector<std::string> models) {
                if (!run->cancelled())
                    start(run, models);
            });
        });
}

void AiAnswers::start(const std::shared_ptr<Run>& run, const std::vector<std::string>& models)
{
    const SearchState& state = run->search->state();
    AiAnswerRun::Setup setup;
    setup.preferredModel = m_parts.prefs.searchModel().toStdString();
    setup.availableModels = models;
    setup.groundingRefused = m_groundingRefused;
    setup.sources = state.sources;
    if (state.wiki)
        setup.encyclopediaPage = state.wiki->page;
    // The plan lives inside the Run, so a strong pointer in its callback would form a cycle and
    // the Run would never be freed. A pointer that no longer locks counts as cancelled.
    std::weak_ptr<Run> weak = run;
    run->plan.emplace(std::move(setup), [weak] {
        const auto alive = weak.lock();
        return !alive || alive->cancelled();
    });
    drive(run, run->plan->begin());
}

void AiAnswers::drive(const std::shared_ptr<Run>& run, AiAnswerRun::Step step)
{
    // A cancelled run's steps are empty, and a gone search takes no edits either.
    if (!step.edits.empty() && !run->cancelled()) {
        // Only the text's growth leaves the height to the card's next measurement.
        const bool resize = std::any_of(step.edits.begin(), step.edits.end(), [](const AiAnswerRun::Edit& edit) {
            // Two text pieces give no resize; a single source among them gives one.
            return !std::holds_alternative<AiAnswerRun::AppendText>(edit);
        });
        // All edits of a step go in through one call, in their order, and before the finish below,
        // so the caller's callback finds the completed answer.
        run->search->editAnswer(
            [&](SearchState& state) {
                for (const AiAnswerRun::Edit& edit : step.edits)
                    std::visit(Apply{state}, edit);
            },
            resize);
    }
    for (const std::string& line : step.log)
        Log::info(QString::fromStdString(line));
    // Kept in this object and not in the run, so that the next run's plan is told of the refusal
    // from the start.
    if (step.groundingRefused)
        m_groundingRefused = true;

    switch (step.next) {
    case AiAnswerRun::Next::Open:
        open(run, step.attempt);
        return;
    // The stream already open brings the next event, so there is nothing to start.
    case AiAnswerRun::Next::Read:
        return;
    case AiAnswerRun::Next::Wait:
        m_parts.clock.after(step.waitSeconds, run->context, [this, run] { drive(run, run->plan->waited()); });
        return;
    case AiAnswerRun::Next::Finish:
        // The stream is cancelled even for a cancelled run, but the callback is then skipped: a
        // caller whose context is gone hears nothing.
        run->stream.cancel();
        if (!run->cancelled() && run->done)
            run->done(step.answered);
        return;
    }
}

void AiAnswers::open(const std::shared_ptr<Run>& run, const NotchCore::AiAttempt& attempt)
{
    GeminiClient::StreamCallbacks callbacks;
    callbacks.piece = [this, run](const NotchCore::GeminiSearch::Chunk& chunk) { drive(run, run->plan->piece(chunk)); };
    // Each way a stream can end goes to its own entry of the plan. A refusal passes on the
    // service's error, a failure only a description, and the plan's answer decides what follows.
    callbacks.end = [this, run](const GeminiClient::StreamEnd& end) {
        switch (end.kind) {
        case GeminiClient::StreamEnd::Kind::Finished:
            drive(run, run->plan->ended());
            return;
        case GeminiClient::StreamEnd::Kind::Refused:
            drive(run, run->plan->refused(end.error));
            return;
        case GeminiClient::StreamEnd::Kind::Failed:
            drive(run, run->plan->failed(end.description.toStdString()));
            return;
        }
    };
    // The new handle replaces that of the previous attempt, so finishing cancels the latest
    // stream.
    run->stream = m_parts.gemini.stream(run->query, run->key, QString::fromStdString(attempt.model), attempt.grounded,
                                        run->context, std::move(callbacks));
}
