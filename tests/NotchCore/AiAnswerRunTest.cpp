/*
 * Tests the state machine that tries models in turn and streams an AI answer, without any network.
 * A run returns steps: each says what to do next and carries edits to the answer and log lines.
 * Drive plays the caller's part, opening attempts, feeding scripted pieces or errors back and
 * applying the edits to an Answer, so tests compare what a user would see. Some tests call the run
 * directly where the exact edits or the moment of cancelling matter.
 */
#include "NotchCore/AiAnswerRun.h"

#include <gtest/gtest.h>

#include <map>

using namespace NotchCore;
using GeminiSearch::APIError;
using GeminiSearch::Chunk;
using Next = AiAnswerRun::Next;

namespace NotchCore {

// GoogleTest finds PrintTo through the argument's own namespace, so these overloads sit in
// NotchCore rather than in the unnamed namespace below.
inline void PrintTo(const AiAttempt& a, std::ostream* out)
{
    *out << "(" << a.model << (a.grounded ? ", grounded)" : ")");
}

inline void PrintTo(const AnswerSource& s, std::ostream* out)
{
    *out << "(" << s.title << ", " << s.url << ")";
}

} // namespace NotchCore

namespace {

const AnswerSource kWikiSource{"wikipedia.org", "https://en.wikipedia.org/wiki/Sky"};

// What the user sees of the answer, edited as a model applies the run's edits.
struct Answer {
    // The starting values are chosen to be told apart from a new answer: old text, ai false and
    // grounded true show whether a StartAnswer was applied.
    std::string text = "previous answer";
    bool ai = false;
    bool grounded = true;
    std::vector<AnswerSource> sources;
    std::string state = "loading";

    void apply(const AiAnswerRun::Edit& edit)
    {
        // This replaces the text and the whole source list, so sources that arrived before the
        // first text must be carried in the edit or they would be lost.
        if (const auto* start = std::get_if<AiAnswerRun::StartAnswer>(&edit)) {
            text.clear();
            ai = true;
            grounded = start->grounded;
            sources = start->sources;
            state = "streaming";
        } else if (const auto* append = std::get_if<AiAnswerRun::AppendText>(&edit)) {
            text += append->text;
        } else if (const auto* add = std::get_if<AiAnswerRun::AddSource>(&edit)) {
            sources.push_back(add->source);
        } else if (const auto* set = std::get_if<AiAnswerRun::SetSources>(&edit)) {
            sources = set->sources;
        } else if (const auto* fail = std::get_if<AiAnswerRun::Fail>(&edit)) {
            // Just the state changes; text already streamed stays visible beside the failure.
            state = "failed: " + fail->message;
        }
    }
};

// How the service answers one attempt: pieces, then an end, a refusal or a failure.
struct Outcome {
    std::vector<Chunk> pieces;
    std::optional<APIError> refusal;
    std::optional<std::string> failure;
};

// The message is what the user is shown, here "message 429" for 429, while raw stands for the
// response body, which the run searches for a suggested model or a mention of search.
Outcome refusal(int status, std::string raw = "refused")
{
    return {{}, APIError{"message " + std::to_string(status), status, std::move(raw)}, std::nullopt};
}

Outcome text(std::string words, std::vector<AnswerSource> sources = {})
{
    return {{Chunk{std::move(words), std::move(sources)}}, std::nullopt, std::nullopt};
}

// Names an attempt in the outcome map, so one model can have separate scripts: "A+g" with
// grounding and "A" without.
std::string key(const AiAttempt& a)
{
    return a.model + (a.grounded ? "+g" : "");
}

// Plays a run against scripted outcomes (an attempt without one streams nothing and ends).
struct Drive {
    std::map<std::string, Outcome> outcomes;
    // Cancels the run (a newer query) once this many pieces were handed over.
    int cancelAfterPieces = -1;

    bool cancelled = false;
    bool answered = false;
    bool groundingRefused = false;
    std::vector<AiAttempt> attempts;
    std::vector<double> waits;
    std::vector<std::string> log;
    Answer answer;
    int piecesGiven = 0;
    // Steps that came after cancellation and still carried edits or log lines.
    int writesAfterCancel = 0;

    void take(const AiAnswerRun::Step& step)
    {
        // Counted before the edits are applied, and on each step, so a single late edit or log
        // line is enough to show up in the tests.
        if (cancelled && (!step.edits.empty() || !step.log.empty()))
            ++writesAfterCancel;
        for (const auto& edit : step.edits)
            answer.apply(edit);
        log.insert(log.end(), step.log.begin(), step.log.end());
        // Once set, the flag stays set, since later steps of the same run need not repeat it.
        groundingRefused = groundingRefused || step.groundingRefused;
    }

    // Loops until the run says Finish. Each step is taken exactly once: those from begin, waited,
    // refused, failed and ended at the top of the loop, those from piece in the inner loop unless
    // they finish the run.
    void run(AiAnswerRun::Setup setup)
    {
        // Must come before the setup is moved into the run, which leaves its source list
        // unspecified.
        answer.sources = setup.sources;
        // The callback reads the live flag, so setting cancelled between two calls is noticed by
        // the run's next check.
        AiAnswerRun run(std::move(setup), [this] { return cancelled; });
        AiAnswerRun::Step step = run.begin();
        // The bound turns a run that never finishes into a test failure instead of a hang.
        for (int guard = 0; guard < 100; ++guard) {
            take(step);
            if (step.next == Next::Finish) {
                answered = step.answered;
                EXPECT_TRUE(run.isFinished());
                return;
            }
            if (step.next == Next::Wait) {
                // Waits are recorded, not slept through, so the tests stay fast and can compare
                // the delays.
                waits.push_back(step.waitSeconds);
                step = run.waited();
                continue;
            }
            ASSERT_EQ(step.next, Next::Open);
            attempts.push_back(step.attempt);
            const Outcome outcome = outcomes.count(key(step.attempt)) ? outcomes.at(key(step.attempt)) : Outcome{};
            bool over = false;
            for (const Chunk& chunk : outcome.pieces) {
                // Compared before counting up, so the flag is set just before a piece is handed
                // over: with 1, the first piece passes and the second meets a cancelled run. The
                // default of -1 never matches, as the count starts at 0.
                if (piecesGiven++ == cancelAfterPieces)
                    cancelled = true;
                step = run.piece(chunk);
                // The finishing step is not taken here; the outer loop picks it up on its next
                // turn, which keeps it from being applied twice.
                if (step.next == Next::Finish) {
                    over = true;
                    break;
                }
                EXPECT_EQ(step.next, Next::Read);
                take(step);
            }
            if (over)
                continue;
            if (outcome.refusal)
                step = run.refused(*outcome.refusal);
            else if (outcome.failure)
                step = run.failed(*outcome.failure);
            else
                step = run.ended();
        }
        FAIL() << "the run never finished";
    }
};

AiAnswerRun::Setup setup(std::string preferred, std::vector<std::string> available, bool groundingRefused = false)
{
    AiAnswerRun::Setup s;
    s.preferredModel = std::move(preferred);
    s.availableModels = std::move(available);
    s.groundingRefused = groundingRefused;
    return s;
}

// Turns short keys back into attempts, the reverse of key: "A+g" becomes model A with grounding,
// "A" the same model without.
std::vector<AiAttempt> attempts(std::initializer_list<const char*> keys)
{
    std::vector<AiAttempt> out;
    for (std::string k : keys) {
        const bool grounded = k.ends_with("+g");
        out.push_back({grounded ? k.substr(0, k.size() - 2) : k, grounded});
    }
    return out;
}

} // namespace

TEST(AiAnswerPlan, ModelsAndAttemptsInOrder)
{
    struct Case {
        const char* what;
        std::string preferred;
        std::vector<std::string> available;
        bool groundingRefused;
        std::vector<AiAttempt> tried;
    };
    // The first grounded attempts cover at most two models, then the ungrounded ones follow: A, B
    // and C give A+g, B+g, A, B, C. When A is both preferred and available, B gets no grounded
    // attempt. In the last row D would be the seventh attempt and is never opened. The preference
    // is trimmed, and a blank one counts as auto.
    const Case cases[] = {
        {"auto leaves the choice to the list", "auto", {"A", "B", "C"}, false, attempts({"A+g", "B+g", "A", "B", "C"})},
        {"blank preference", "  \t", {"A", "B"}, false, attempts({"A+g", "B+g", "A", "B"})},
        {"preference first, grounded and ungrounded", " P ", {"A"}, false, attempts({"P+g", "A+g", "P", "A"})},
        {"preferred model also available is tried once per mode", "A", {"A", "B"}, false,
         attempts({"A+g", "A", "B"})},
        {"no models: the default model", "", {}, false,
         attempts({"gemini-flash-latest+g", "gemini-flash-latest"})},
        {"grounding refused earlier", "auto", {"A", "B"}, true, attempts({"A", "B"})},
        {"seven planned, six start", "P", {"A", "B", "C", "D"}, false,
         attempts({"P+g", "A+g", "P", "A", "B", "C"})},
    };
    for (const Case& c : cases) {
        Drive drive;
        // With no outcomes scripted, every attempt ends empty, so the run walks through its entire
        // plan.
        drive.run(setup(c.preferred, c.available, c.groundingRefused));
        EXPECT_EQ(drive.attempts, c.tried) << c.what;
        // Empty streams and no refusal: no answer, and the state is left to the caller.
        EXPECT_FALSE(drive.answered) << c.what;
        EXPECT_EQ(drive.answer.state, "loading") << c.what;
        EXPECT_EQ(drive.answer.text, "previous answer") << c.what;
    }
}

TEST(AiAnswerPlan, RefusalsSteerTheNextAttempts)
{
    struct Case {
        const char* what;
        std::map<std::string, Outcome> outcomes;
        std::vector<AiAttempt> tried;
        std::vector<double> waits;
        bool groundingRefused;
        std::string state;
    };
    // Untouched, the plan for these rows is A+g, B+g, A, B. The tried lists show how refusals bend
    // it: a grounded 429 removes B+g, and a suggested model is put in front. The state shows which
    // refusal is reported: 429 wins over earlier 500s, a 404 gives way to a later 500, and between
    // 500 and 503 the first one stays.
    const Case cases[] = {
        {"429 on a grounded attempt drops grounding",
         {{"A+g", refusal(429)}, {"A", refusal(500)}, {"B", refusal(404)}}, attempts({"A+g", "A", "B"}), {}, true,
         "failed: message 429"},
        {"429 on an ungrounded attempt keeps it",
         {{"A+g", refusal(500)}, {"B+g", refusal(500)}, {"A", refusal(429)}}, attempts({"A+g", "B+g", "A", "B"}), {},
         false, "failed: message 429"},
        {"a 404's suggested model goes first, with the same grounding",
         {{"A+g", refusal(404, "Use models/gemini-9-flash.")}, {"gemini-9-flash+g", text("Hi")}},
         attempts({"A+g", "gemini-9-flash+g"}), {}, false, "streaming"},
        {"a suggestion of the model just tried is skipped",
         {{"A+g", refusal(404, "models/A is gone, see models/gemini-x")}, {"gemini-x+g", refusal(404, "models/gemini-x")}},
         attempts({"A+g", "gemini-x+g", "B+g", "A", "B"}), {}, false, "failed: message 404"},
        {"503 waits before the next attempt, 500 does not",
         {{"A+g", refusal(503)}, {"B+g", refusal(500)}}, attempts({"A+g", "B+g", "A", "B"}), {0.4}, false,
         "failed: message 503"},
        {"a later refusal replaces a 404",
         {{"A+g", refusal(404)}, {"B+g", refusal(500)}, {"A", refusal(503)}}, attempts({"A+g", "B+g", "A", "B"}),
         {0.4}, false, "failed: message 500"},
        {"400 about search is retryable",
         {{"A+g", refusal(400, "Search grounding is not enabled")}, {"B+g", refusal(400, "search")}},
         attempts({"A+g", "B+g", "A", "B"}), {}, false, "failed: message 400"},
    };
    for (const Case& c : cases) {
        Drive drive;
        drive.outcomes = c.outcomes;
        drive.run(setup("auto", {"A", "B"}));
        EXPECT_EQ(drive.attempts, c.tried) << c.what;
        EXPECT_EQ(drive.waits, c.waits) << c.what;
        EXPECT_EQ(drive.groundingRefused, c.groundingRefused) << c.what;
        EXPECT_EQ(drive.answer.state, c.state) << c.what;
    }
}

TEST(AiAnswerPlan, GroundingRefusedIsRememberedForLaterRuns)
{
    Drive first;
    // The 429 drops grounding within this run, so A is tried again without it and answers.
    first.outcomes = {{"A+g", refusal(429)}, {"A", text("Answer.")}};
    first.run(setup("auto", {"A"}));
    ASSERT_TRUE(first.groundingRefused);
    EXPECT_TRUE(first.answered);
    EXPECT_FALSE(first.answer.grounded);

    Drive later;
    later.outcomes = {{"A", text("Again.")}};
    // The caller has to carry the flag from one run to the next; with it set, the plan starts with
    // the ungrounded attempt.
    later.run(setup("auto", {"A"}, first.groundingRefused));
    EXPECT_EQ(later.attempts, attempts({"A"}));
    EXPECT_FALSE(later.answer.grounded);
}

TEST(AiAnswerPlan, OtherFailuresEndTheRunAtOnce)
{
    Drive keyRefused;
    // A 401 is not retried on another model: B is never opened, and the message reaches both the
    // state and the log.
    keyRefused.outcomes = {{"A+g", {{}, APIError{"That Gemini API key wasn't accepted.", 401, ""}, std::nullopt}}};
    keyRefused.run(setup("auto", {"A", "B"}));
    EXPECT_EQ(keyRefused.attempts, attempts({"A+g"}));
    EXPECT_FALSE(keyRefused.answered);
    EXPECT_EQ(keyRefused.answer.state, "failed: That Gemini API key wasn't accepted.");
    EXPECT_EQ(keyRefused.log, (std::vector<std::string>{"Search: A failed: That Gemini API key wasn't accepted."}));

    // The stream breaks off after some text: the partial answer stays, with the failure.
    Drive broken;
    broken.outcomes = {{"A+g", {{Chunk{"Half an ", {}}}, std::nullopt, "The network connection was lost."}}};
    broken.run(setup("auto", {"A", "B"}));
    EXPECT_EQ(broken.attempts, attempts({"A+g"}));
    EXPECT_FALSE(broken.answered);
    EXPECT_EQ(broken.answer.text, "Half an ");
    EXPECT_EQ(broken.answer.state, "failed: The network connection was lost.");
}

TEST(AiAnswerRun, StreamsTheAnswerWithTheEncyclopediaSourceLastAndOnce)
{
    AiAnswerRun::Setup s = setup("auto", {"A", "B"});
    // The encyclopedia source starts in first place, so finding it last at the end proves that it
    // was moved.
    s.sources = {kWikiSource, {"other.org", "https://other.org"}};
    s.encyclopediaPage = kWikiSource.url;

    Drive drive;
    const AnswerSource nasa{"nasa.gov", "https://r.example/1"};
    // Same title as the encyclopedia source but another URL; it must be left out, or Wikipedia
    // would be listed twice.
    const AnswerSource groundedWiki{"wikipedia.org", "https://r.example/2"};
    // The nasa source comes with three pieces, the first of them without text, yet is listed once.
    // The refused attempt before it leaves the given sources in place.
    drive.outcomes = {
        {"A+g", refusal(500)},
        {"B+g",
         {{Chunk{"", {nasa}}, Chunk{"The sky ", {nasa}}, Chunk{"is **blue**.", {groundedWiki, nasa}}, Chunk{"", {}}},
          std::nullopt,
          std::nullopt}},
    };
    drive.run(s);

    EXPECT_TRUE(drive.answered);
    EXPECT_TRUE(drive.answer.ai);
    EXPECT_TRUE(drive.answer.grounded);
    EXPECT_EQ(drive.answer.text, "The sky is **blue**.");
    EXPECT_EQ(drive.answer.state, "streaming");
    EXPECT_EQ(drive.answer.sources,
              (std::vector<AnswerSource>{{"other.org", "https://other.org"}, nasa, kWikiSource}));
    EXPECT_EQ(drive.log, (std::vector<std::string>{"Search: A + Google Search refused (HTTP 500): refused",
                                                   "Search: answered with B + Google Search"}));
}

TEST(AiAnswerRun, FirstTextStartsTheAnswerAfresh)
{
    AiAnswerRun run(setup("auto", {"A"}), [] { return false; });
    ASSERT_EQ(run.begin().next, Next::Open);

    // Without text the new answer has not begun, so the source is added to what is on screen and
    // nothing is cleared.
    const auto sourcesOnly = run.piece(Chunk{"", {{"a.org", "https://a.org"}}});
    EXPECT_EQ(sourcesOnly.edits, (std::vector<AiAnswerRun::Edit>{AiAnswerRun::AddSource{{"a.org", "https://a.org"}}}));

    const auto first = run.piece(Chunk{"Hello", {}});
    // StartAnswer repeats a.org because applying it replaces the list, and it must precede the
    // text, which it would otherwise erase.
    EXPECT_EQ(first.edits, (std::vector<AiAnswerRun::Edit>{AiAnswerRun::StartAnswer{true, {{"a.org", "https://a.org"}}},
                                                           AiAnswerRun::AppendText{"Hello"}}));
    const auto second = run.piece(Chunk{" world", {}});
    EXPECT_EQ(second.edits, (std::vector<AiAnswerRun::Edit>{AiAnswerRun::AppendText{" world"}}));

    const auto end = run.ended();
    EXPECT_EQ(end.next, Next::Finish);
    EXPECT_TRUE(end.answered);
    EXPECT_TRUE(end.edits.empty());
    EXPECT_EQ(end.log, (std::vector<std::string>{"Search: answered with A + Google Search"}));
}

TEST(AiAnswerRun, UngroundedAnswerSaysSo)
{
    Drive drive;
    drive.outcomes = {{"A", text("Plain.")}};
    // Grounding is marked as refused beforehand, so A is tried just once, without it.
    drive.run(setup("auto", {"A"}, true));
    EXPECT_TRUE(drive.answered);
    EXPECT_FALSE(drive.answer.grounded);
    EXPECT_EQ(drive.log, (std::vector<std::string>{"Search: answered with A (no search grounding)"}));
}

TEST(AiAnswerRun, CancelledRunWritesNothingMore)
{
    // A newer query cancels the run while it streams: its later pieces and its end write nothing.
    Drive streaming;
    streaming.outcomes = {{"A+g", {{Chunk{"Old ", {}}, Chunk{"answer", {{"x.org", "https://x.org"}}}}, std::nullopt,
                                    std::nullopt}}};
    streaming.cancelAfterPieces = 1;
    streaming.run(setup("auto", {"A"}));
    EXPECT_FALSE(streaming.answered);
    EXPECT_EQ(streaming.answer.text, "Old ");
    // The source came with the second piece, after cancellation, so it must be dropped along with
    // that piece's text.
    EXPECT_TRUE(streaming.answer.sources.empty());
    EXPECT_EQ(streaming.writesAfterCancel, 0);

    // Cancelled before its first piece: the previous answer is not even cleared.
    Drive before;
    before.outcomes = {{"A+g", text("Too late")}};
    before.cancelAfterPieces = 0;
    before.run(setup("auto", {"A"}));
    EXPECT_EQ(before.answer.text, "previous answer");
    EXPECT_EQ(before.answer.state, "loading");
    EXPECT_TRUE(before.log.empty());

    // Cancelled during the wait after a 503: no further attempt and no failure message.
    bool cancelled = false;
    // Driven by hand because the flag has to change between the refusal and the end of the wait,
    // which Drive cannot do.
    AiAnswerRun run(setup("auto", {"A"}), [&cancelled] { return cancelled; });
    ASSERT_EQ(run.begin().next, Next::Open);
    const auto wait = run.refused(APIError{"Gemini is overloaded right now.", 503, "busy"});
    // There is a wait because an attempt is still left: the plan is A+g, then A.
    ASSERT_EQ(wait.next, Next::Wait);
    cancelled = true;
    const auto after = run.waited();
    EXPECT_EQ(after.next, Next::Finish);
    EXPECT_FALSE(after.answered);
    EXPECT_TRUE(after.edits.empty());
    EXPECT_TRUE(after.log.empty());
    // Whatever arrives later is refused too.
    EXPECT_TRUE(run.piece(Chunk{"late", {}}).edits.empty());
    EXPECT_TRUE(run.ended().log.empty());
}
