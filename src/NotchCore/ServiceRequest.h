#pragma once

#include <string>
#include <utility>
#include <vector>

namespace NotchCore {

/// One request to a web service, below the service's base address, which the sender
/// fills in (the public host, or a local server in tests).
struct ServiceRequest {
    std::string method = "GET";
    /// Percent-encoded, starting with "/".
    std::string path;
    /// Query items in the order they are sent; values are plain text.
    std::vector<std::pair<std::string, std::string>> query;
    /// Header fields in the order sent.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    double timeoutSeconds = 60;

    /// The value of the first header called `name` (exact case); empty when absent.
    std::string header(const std::string& name) const
    {
        for (const auto& [field, value] : headers)
            if (field == name)
                return value;
        return {};
    }
};

} // namespace NotchCore
