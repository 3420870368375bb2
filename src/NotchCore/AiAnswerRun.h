#pragma once

#include "NotchCore/AnswerSource.h"
#include "NotchCore/GeminiSearch.h"

#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace NotchCore {

/// One try of the generative-answer service.
struct AiAttempt {
    std::string model;
    /// Asks for web-search grounding.
    bool grounded = false;

    friend bool operator==(const AiAttempt&, const AiAttempt&) = default;
};

/// The decisions of one AI answer, without the network or the clock: which model and
/// grounding to try next, what each streamed piece, end and refusal does to the answer,
/// and when the run is over. The caller opens the streams, waits, and applies the edits
/// each step returns, in order, to the answer the user sees.
///
/// Grounded attempts come first (at most two, none once grounding was refused), then
/// every model ungrounded; at most six distinct attempts start. A 429 on a grounded
/// attempt drops grounding for this and every later run, a 404's suggested model is tried
/// next, a 503 waits before the next attempt. The first text of an attempt starts the
/// answer afresh; on success the encyclopedia page, when there is one, is the last source,
/// listed once.
///
/// The run asks `cancelled` at the top of every step: once it answers true the run is
/// over and no step edits or logs anything more, so a run overtaken by a newer query
/// never writes into that query's answer.
class AiAnswerRun {
public:
    /// Everything the run needs to know when it begins.
    struct Setup {
        /// The model preference as stored; blank or "auto" leaves the choice to the list.
        std::string preferredModel;
        /// The models the key may use, best first.
        std::vector<std::string> availableModels;
        /// Grounding was refused by an earlier run.
        bool groundingRefused = false;
        /// The answer's sources when the run begins.
        std::vector<AnswerSource> sources;
        /// The encyclopedia page found for the query, if any.
        std::optional<std::string> encyclopediaPage;
    };

    /// The first text of an attempt: the answer becomes empty, its kind AI, its grounding
    /// the attempt's, its sources `sources`, and its state streaming.
    struct StartAnswer {
        bool grounded = false;
        std::vector<AnswerSource> sources;
        friend bool operator==(const StartAnswer&, const StartAnswer&) = default;
    };
    /// Appends `text` to the answer.
    struct AppendText {
        std::string text;
        friend bool operator==(const AppendText&, const AppendText&) = default;
    };
    /// Appends `source` to the sources.
    struct AddSource {
        AnswerSource source;
        friend bool operator==(const AddSource&, const AddSource&) = default;
    };
    /// The sources become `sources`.
    struct SetSources {
        std::vector<AnswerSource> sources;
        friend bool operator==(const SetSources&, const SetSources&) = default;
    };
    /// The answer failed with `message`, a sentence for the user.
    struct Fail {
        std::string message;
        friend bool operator==(const Fail&, const Fail&) = default;
    };
    using Edit = std::variant<StartAnswer, AppendText, AddSource, SetSources, Fail>;

    /// What to do next.
    enum class Next {
        /// Open the stream of `attempt`; hand its pieces to piece(), its end to ended(),
        /// a refusal to refused(), any other failure to failed().
        Open,
        /// Keep reading the open stream.
        Read,
        /// Wait `waitSeconds`, then call waited(); a wait cut short by cancellation too.
        Wait,
        /// The run is over: stop reading (abort the stream); `answered` says whether an
        /// answer was completed.
        Finish,
    };

    struct Step {
        Next next = Next::Finish;
        AiAttempt attempt;
        double waitSeconds = 0;
        bool answered = false;
        /// Apply in this order.
        std::vector<Edit> edits;
        /// Lines for the log, in this order.
        std::vector<std::string> log;
        /// Grounding was refused now: remember it for every later run of the process.
        bool groundingRefused = false;
    };

    /// Tries at most this many distinct attempts.
    static constexpr std::size_t kMaxAttempts = 6;
    /// Grounded attempts at most.
    static constexpr std::size_t kMaxGroundedAttempts = 2;
    /// Seconds to wait after an overloaded service (503).
    static constexpr double kOverloadedWaitSeconds = 0.4;

    AiAnswerRun(Setup setup, std::function<bool()> cancelled);

    /// The models in the order they are tried: the preferred one unless blank or "auto",
    /// then the available ones; the default model when that leaves none.
    static std::vector<std::string> models(std::string_view preferredModel,
                                           const std::vector<std::string>& availableModels);
    /// The attempts for `models`: the first two grounded (none once grounding was
    /// refused), then each ungrounded.
    static std::vector<AiAttempt> plan(const std::vector<std::string>& models, bool groundingRefused);

    /// Starts the run.
    Step begin();
    /// A piece of the open stream arrived.
    Step piece(const GeminiSearch::Chunk& chunk);
    /// The open stream ended normally.
    Step ended();
    /// The service refused the open stream's request.
    Step refused(const GeminiSearch::APIError& error);
    /// The open stream failed otherwise (network, time-out); `description` is the
    /// system's sentence for it.
    Step failed(std::string_view description);
    /// The wait asked for is over.
    Step waited();

    /// True once a step said Finish.
    bool isFinished() const { return m_phase == Phase::Finished; }

private:
    enum class Phase { Ready, Streaming, Waiting, Finished };

    bool refuse(Phase expected, Step& step);
    void nextAttempt(Step& step);
    Step finish(Step step, bool answered);

    std::function<bool()> m_cancelled;
    std::deque<AiAttempt> m_plan;
    std::set<std::string> m_tried;
    std::optional<GeminiSearch::APIError> m_lastError;
    std::vector<AnswerSource> m_sources;
    std::optional<std::string> m_encyclopediaPage;
    AiAttempt m_attempt;
    bool m_started = false;
    Phase m_phase = Phase::Ready;
};

} // namespace NotchCore
