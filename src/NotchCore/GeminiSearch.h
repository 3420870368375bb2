#pragma once

#include "NotchCore/AnswerSource.h"
#include "NotchCore/ServiceRequest.h"

#include <nlohmann/json_fwd.hpp>

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace NotchCore {

/// The network-free rules of the generative-answer service: the answer and model-list
/// requests, the streamed pieces, the model list's filter and order, and the refusals with
/// their messages. Pure but for ModelCache; callable from any thread. The user's key goes
/// into the requests' "x-goog-api-key" header and nowhere else.
namespace GeminiSearch {

/// The model used when none is known, or a name cannot be encoded.
inline constexpr std::string_view kDefaultModel = "gemini-flash-latest";
/// Sent with every answer request.
inline constexpr std::string_view kSystemInstruction =
    "You are the AI overview at the top of a search results page. Answer the query directly in 2\u20134 "
    "short sentences of plain text (no headings, no lists unless the query asks for steps). Lead with the "
    "answer itself. Use **bold** only for the key fact. Be current and factual.";
inline constexpr double kAnswerTimeoutSeconds = 30;
inline constexpr double kModelListTimeoutSeconds = 10;
/// An error body is read until it holds at least this many characters.
inline constexpr std::size_t kErrorBodyLimit = 4001;
/// At most this many models are offered, best first.
inline constexpr std::size_t kModelListLength = 4;

/// One streamed piece of an answer.
struct Chunk {
    /// Possibly empty; markdown, bold marked by two asterisks.
    std::string text;
    /// The web pages grounding this piece; http and https only.
    std::vector<AnswerSource> sources;

    friend bool operator==(const Chunk&, const Chunk&) = default;
};

/// The service refused: any status but 200.
struct APIError {
    /// The sentence shown to the user.
    std::string message;
    /// The HTTP status; 0 when the answer was not HTTP.
    int status = 0;
    /// The service's own error message, else the first 300 characters of the body.
    std::string raw;

    /// Worth trying another model or grounding: 404, 429, 500, 503, and a 400 about search.
    bool retryable() const;

    friend bool operator==(const APIError&, const APIError&) = default;
};

/// The streamed answer request (server-sent events) for `query`.
ServiceRequest answerRequest(std::string_view query, std::string_view key, std::string_view model,
                             bool grounded);

/// The request for the models `key` may use (one page).
ServiceRequest modelListRequest(std::string_view key);

/// The piece in one decoded event object.
Chunk parse(const nlohmann::json& event);

/// The piece in the payload of one "data:" line (see ServerSentEvents); nothing when it is
/// not a JSON object.
std::optional<Chunk> parseEvent(std::string_view payload);

/// The sentence for the user for a refusal of `status` with `body`.
std::string errorMessage(int status, std::string_view body);

/// The service's own error message in `body`, or nothing.
std::optional<std::string> googleMessage(std::string_view body);

/// The refusal of `status` with `body` (as ErrorBody collected it). `key` is the one the
/// request carried; it is kept out of the message and raw text, should the service echo it.
APIError apiError(int status, std::string_view body, std::string_view key);

/// The model an error text points at ("… models/gemini-2.5-flash."), or nothing.
std::optional<std::string> suggestedModel(std::string_view text);

/// The usable models of a model-list answer body: flash models that generate content,
/// without image, speech, live, embedding or similar variants, newest and plainest first,
/// at most kModelListLength. Empty for an unusable body.
std::vector<std::string> readModelList(std::string_view body);

/// Collects an error body as it arrives: its lines joined with nothing between them,
/// until it holds kErrorBodyLimit characters or more.
class ErrorBody {
public:
    /// Takes the next piece; false once enough has been read (stop reading then).
    bool feed(std::string_view bytes);
    /// What was collected.
    std::string text() const;

private:
    std::string m_text;
    std::size_t m_characters = 0;
    bool m_full = false;
};

/// The process-wide model list: the first non-empty list read is kept for good; until
/// then every run asks again. Safe to share between threads.
class ModelCache {
public:
    /// The kept list, or nothing while none was read.
    std::optional<std::vector<std::string>> get() const;
    /// Keeps `models` when nothing is kept yet and it is not empty.
    void offer(const std::vector<std::string>& models);

private:
    mutable std::mutex m_mutex;
    std::optional<std::vector<std::string>> m_models;
};

} // namespace GeminiSearch

} // namespace NotchCore
