/*
 * Classifies capture files by name and reads single values out of desktop settings text. The
 * parsers walk string views over the caller's text and copy only the value they return. They touch
 * no files themselves; text that does not match gives an empty optional.
 */
#include "NotchCore/CaptureFiles.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace NotchCore {

namespace {

std::string lower(std::string_view s)
{
    std::string out(s);
    // Taking the character as unsigned char matters: std::tolower is undefined for negative values
    // other than EOF.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

std::string_view trimmed(std::string_view s)
{
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace

std::optional<CaptureKind> captureKind(std::string_view fileName)
{
    const std::size_t slash = fileName.rfind('/');
    if (slash != std::string_view::npos)
        fileName.remove_prefix(slash + 1);
    const std::size_t dot = fileName.rfind('.');
    if (fileName.empty() || fileName.front() == '.' || dot == std::string_view::npos || dot == 0)
        return std::nullopt;
    // The last dot decides: "a.png.tmp" has the extension "tmp" and is no capture. A trailing dot
    // leaves an empty extension, which matches neither list.
    const std::string ext = lower(fileName.substr(dot + 1));
    constexpr std::array<std::string_view, 3> images{"png", "jpg", "jpeg"};
    constexpr std::array<std::string_view, 3> videos{"mp4", "webm", "mkv"};
    if (std::find(images.begin(), images.end(), ext) != images.end())
        return CaptureKind::screenshot;
    if (std::find(videos.begin(), videos.end(), ext) != videos.end())
        return CaptureKind::recording;
    return std::nullopt;
}

std::optional<std::string> iniValue(std::string_view text, std::string_view group, std::string_view key)
{
    std::optional<std::string> found;
    bool inGroup = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#' || line.front() == ';')
            continue;
        if (line.front() == '[') {
            // Every line starting with a bracket ends the current group, even a malformed header,
            // so later keys cannot leak into the wrong group. The name is compared exactly,
            // without trimming inside the brackets.
            inGroup = line.size() >= 2 && line.back() == ']' && line.substr(1, line.size() - 2) == group;
            continue;
        }
        const std::size_t eq = line.find('=');
        // The first equals sign splits the line, so "a=b=c" gives "b=c". Scanning goes on after a
        // hit, which lets a later duplicate replace it.
        if (inGroup && eq != std::string_view::npos && trimmed(line.substr(0, eq)) == key)
            found = std::string(trimmed(line.substr(eq + 1)));
    }
    return found;
}

std::optional<std::string> gvariantString(std::string_view text)
{
    text = trimmed(text);
    if (text.size() < 2 || (text.front() != '\'' && text.front() != '"') || text.back() != text.front())
        return std::nullopt;
    std::string out;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        char c = text[i];
        // The bound keeps an escape from consuming the closing quote. In 'a\'b' the backslash is
        // skipped and the result is a'b.
        if (c == '\\' && i + 2 < text.size())
            c = text[++i];
        out.push_back(c);
    }
    return out;
}

} // namespace NotchCore
