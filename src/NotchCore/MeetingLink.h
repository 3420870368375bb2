#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace NotchCore {

/// One web link found in a text.
struct DetectedLink {
    /// The link as it will be opened: with its own scheme, or "http://" put before a
    /// link written without one.
    std::string url;
    /// The host as written in the link (not lower-cased); empty when there is none.
    std::string host;
};

/// The hosts of the video-call services, lower-case. A link's host matches an entry when it
/// equals the entry or is a subdomain of it.
inline constexpr std::array<std::string_view, 7> kMeetingHosts = {
    "meet.google.com",
    "zoom.us",
    "teams.microsoft.com",
    "teams.live.com",
    "webex.com",
    "facetime.apple.com",
    "whereby.com",
};

/// The http and https links in `text`, in order of occurrence. A link written without a
/// scheme ("zoom.us/j/1", "www.example.com") counts when its host is a plain domain name;
/// e-mail addresses and links with any other scheme are not links here.
std::vector<DetectedLink> detectLinks(std::string_view text);

/// Whether `host` (any case) is one of kMeetingHosts or a subdomain of one.
bool isMeetingHost(std::string_view host);

/// The first video-call link in `texts`: the texts in order (absent ones skipped), the links
/// of each text in order of occurrence; the first link whose host is a meeting host wins.
std::optional<std::string> findMeetingURL(const std::vector<std::optional<std::string>>& texts);

} // namespace NotchCore
