#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace NotchCore {

/// What a file in a screenshot folder is, from its name.
enum class CaptureKind { screenshot, recording };

/// A screenshot (png, jpg, jpeg) or a screen recording (mp4, webm, mkv), extensions compared
/// without letter case. Hidden files (a leading dot, as tools use for files still being
/// written) and anything else are no capture.
std::optional<CaptureKind> captureKind(std::string_view fileName);

/// The value of `key` in `[group]` of an INI-style configuration text (a desktop's own
/// settings files); absent when not there. Later duplicates win, as the desktops read them.
std::optional<std::string> iniValue(std::string_view text, std::string_view group, std::string_view key);

/// The string inside a printed GVariant string ('text' or "text", with backslash escapes);
/// absent when the text is not one.
std::optional<std::string> gvariantString(std::string_view text);

} // namespace NotchCore
