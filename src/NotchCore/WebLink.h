#pragma once

#include <optional>
#include <string>
#include <string_view>

// Addresses that come from the web services. Only http and https links are ever kept,
// so an answer can never hand a view a file:, javascript: or custom-scheme address.
namespace NotchCore {

/// `text` when it is an absolute http or https address with a host and holds no white
/// space, control characters or ill-formed UTF-8; else nothing.
std::optional<std::string> webLink(std::string_view text);

/// The host of a link that webLink() accepted, as written (percent-encoding left in place).
std::string linkHost(std::string_view link);

/// The last non-empty segment of a link's path (query and fragment left out); empty
/// when the path has none.
std::string lastPathComponent(std::string_view link);

/// One path segment of a service request from outside text (a word, a page key, a model),
/// encoded as pathSegment() does, so it never adds or climbs a level of the path. Nothing
/// for the empty text, "." and "..", and for ill-formed UTF-8.
std::optional<std::string> servicePathSegment(std::string_view text);

} // namespace NotchCore
