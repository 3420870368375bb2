#pragma once

#include "NotchCore/AnswerSource.h"
#include "NotchCore/ServiceRequest.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace NotchCore {

/// The network-free rules of the web-answer service: its request, its answer with
/// sources and picture, the bold key fact, and its refusals. Pure; callable from any
/// thread. The user's key goes into the request's "Authorization" header and nowhere else.
namespace TavilySearch {

inline constexpr double kTimeoutSeconds = 20;

/// A web answer.
struct Result {
    /// Trimmed, with at most one key fact in bold; possibly empty (then no answer).
    std::string answer;
    /// One per result page with an http or https address, in the service's order.
    std::vector<AnswerSource> sources;
    /// The first http or https image.
    std::optional<std::string> image;

    friend bool operator==(const Result&, const Result&) = default;
};

/// The service refused: any status but 200.
struct APIError {
    /// The HTTP status; 0 when the answer was not HTTP.
    int status = 0;
    /// The sentence shown to the user.
    std::string message;
    /// The line for the log: "Tavily HTTP <status>: <the service's message>".
    std::string logLine;

    friend bool operator==(const APIError&, const APIError&) = default;
};

/// The search request for `query`, sent with `key`.
ServiceRequest request(std::string_view query, std::string_view key);

/// The result of an answer of `status` with `body` to `query`: a Result for 200,
/// whatever the body holds; an APIError otherwise. `key` is the one the request
/// carried; it is kept out of the message and the log line, should the service echo it.
std::variant<Result, APIError> read(int status, std::string_view body, std::string_view query,
                                    std::string_view key);

/// `text` with one key fact of its first sentence in bold ("**…**"): the first number
/// with its unit, else a capitalised name that neither opens the sentence nor is a word
/// of `query`. Unchanged when it already holds bold or nothing qualifies.
std::string emphasise(std::string_view text, std::string_view query);

} // namespace TavilySearch

} // namespace NotchCore
