#pragma once

#include "NotchCore/GeminiSearch.h"
#include "Platform/WebClient.h"
#include "Platform/WebServices.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

/// The client of the generative-answer service: streams one answer as server-sent events
/// and lists the models a key may use. The request and response rules are
/// NotchCore::GeminiSearch's; this sends the requests and reads the bodies as they arrive.
/// The key travels only in its request header. Every callback runs on the GUI thread,
/// never inside the call, and never after `context` is gone. GUI thread only.
class GeminiClient {
public:
    /// How a stream ended.
    struct StreamEnd {
        enum class Kind {
            /// The body ended normally.
            Finished,
            /// The service answered with a status other than 200; see `error`.
            Refused,
            /// No answer, or the body broke off (network, time-out); see `description`.
            Failed,
        };
        Kind kind = Kind::Finished;
        NotchCore::GeminiSearch::APIError error;
        /// The system's sentence for a failure.
        QString description;
    };

    struct StreamCallbacks {
        /// Each piece, in the order of the response.
        std::function<void(const NotchCore::GeminiSearch::Chunk&)> piece;
        /// Once, after the last piece; never after the handle was cancelled.
        std::function<void(const StreamEnd&)> end;
    };

    GeminiClient(Platform::WebClient& web, Platform::WebServices services);

    /// Streams the answer to `query` from `model`, grounded in a web search or not.
    /// Cancelling the handle stops it: no callback runs after that.
    Platform::WebHandle stream(const QString& query, const QString& key, const QString& model, bool grounded,
                               QObject* context, StreamCallbacks callbacks);

    /// The models `key` may use, best first, at most four; empty on any failure. The
    /// first list that has models is kept for the life of the client and handed to
    /// every later call, whatever its key; until then each call asks again.
    void availableModels(const QString& key, QObject* context, std::function<void(std::vector<std::string>)> done);

private:
    Platform::WebClient& m_web;
    Platform::WebServices m_services;
    std::shared_ptr<NotchCore::GeminiSearch::ModelCache> m_models =
        std::make_shared<NotchCore::GeminiSearch::ModelCache>();
};
