#pragma once

#include "NotchCore/AiAnswerRun.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class GeminiClient;
class Prefs;
class QuickSearch;

namespace Platform {
class Clock;
class KeyFile;
} // namespace Platform

/// The generated answer, the last provider of quick search's answer chain: reads the key,
/// lists the models, then follows NotchCore::AiAnswerRun's plan over the client's streams,
/// writing the answer into the search while it arrives. A refusal of grounding (HTTP 429)
/// is remembered for the life of this object, the program's one. GUI thread only.
class AiAnswers {
public:
    struct Collaborators {
        Platform::Clock& clock;
        const Prefs& prefs;
        Platform::KeyFile& keys;
        GeminiClient& gemini;
    };

    explicit AiAnswers(const Collaborators& collaborators);
    ~AiAnswers();
    AiAnswers(const AiAnswers&) = delete;
    AiAnswers& operator=(const AiAnswers&) = delete;

    /// Answers `query` into `search`; `done` says whether an answer was completed. The run
    /// belongs to `context`, the asking chain's: once it is gone the run stops, its
    /// requests are dropped, and nothing more is written or called.
    void run(const QString& query, QuickSearch& search, QObject* context, std::function<void(bool answered)> done);

    /// A grounded attempt was refused for quota; no later run asks for grounding.
    bool groundingRefused() const { return m_groundingRefused; }

private:
    struct Run;
    void start(const std::shared_ptr<Run>& run, const std::vector<std::string>& models);
    void drive(const std::shared_ptr<Run>& run, NotchCore::AiAnswerRun::Step step);
    void open(const std::shared_ptr<Run>& run, const NotchCore::AiAttempt& attempt);

    Collaborators m_parts;
    bool m_groundingRefused = false;
};
