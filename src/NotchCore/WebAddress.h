#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace NotchCore {

/// A web address split into the parts the media-site rules read. Made from the address as
/// a browser reports it (percent-encoded); never resolved against a base.
struct WebAddress {
    /// As written; empty for a reference without a scheme.
    std::string scheme;
    /// As written, still percent-encoded; nothing when the address names no host.
    std::optional<std::string> host;
    /// Percent-decoded.
    std::string path;
    /// As written, without the "?"; nothing when the address has no query.
    std::optional<std::string> query;

    /// Nothing for text that is no address: empty, holding white space or control
    /// characters, a "%" not followed by two hex digits, or a port that is not a number.
    static std::optional<WebAddress> parse(std::string_view text);

    /// The path's components, decoded: "/" first for a path from the root, then every
    /// non-empty piece between slashes ("/a/b/" gives "/", "a", "b"; no path gives none).
    std::vector<std::string> pathComponents() const;

    /// The decoded value of the first query item named `name` ("+" is not a space);
    /// nothing without such an item or when it has no "=".
    std::optional<std::string> queryValue(std::string_view name) const;

    friend bool operator==(const WebAddress&, const WebAddress&) = default;
};

/// `text` as one path segment: every byte but ASCII letters, digits and "-._~"
/// percent-encoded, "/" too. Nothing for "." and "..", which would not stay one segment.
std::optional<std::string> pathSegment(std::string_view text);

} // namespace NotchCore
