/*
 * Checks web links and cuts the host or the last path segment out of them. The check refuses
 * forbidden characters and ill-formed UTF-8 first, then tests scheme, host and port, and returns
 * the text unchanged. The helpers work on views into the caller's text, and the public functions
 * return copies. The check and the host lookup cut the host with the same functions, which keeps
 * the two in agreement.
 */
#include "NotchCore/WebLink.h"
#include "NotchCore/WebAddress.h"

#include <unicode/utf8.h>

namespace NotchCore {

namespace {

bool isWellFormedUtf8(std::string_view text)
{
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        // U8_NEXT moves i past what it read and sets c negative for an ill-formed sequence.
        U8_NEXT(s, i, length, c);
        if (c < 0)
            return false;
    }
    return true;
}

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Characters that no address carries literally; a text holding one is prose, not a link.
bool isForbidden(unsigned char c)
{
    return c < 0x21 || c == 0x7f || c == '"' || c == '<' || c == '>' || c == '\\' || c == '`';
}

// The part after "scheme://" up to the path, query or fragment.
std::string_view authorityOf(std::string_view link)
{
    const auto start = link.find("://");
    if (start == std::string_view::npos)
        return {};
    std::string_view rest = link.substr(start + 3);
    return rest.substr(0, rest.find_first_of("/?#"));
}

// The authority without its user information.
std::string_view hostAndPort(std::string_view authority)
{
    if (const auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    return authority;
}

std::string_view hostOf(std::string_view authority)
{
    const std::string_view hostPort = hostAndPort(authority);
    if (!hostPort.empty() && hostPort.front() == '[') {
        const auto close = hostPort.find(']');
        // Without a closing bracket the host comes back empty, which webLink() refuses.
        return close == std::string_view::npos ? std::string_view{} : hostPort.substr(0, close + 1);
    }
    return hostPort.substr(0, hostPort.find(':'));
}

bool portIsValid(std::string_view authority)
{
    const std::string_view hostPort = hostAndPort(authority);
    // The host is a prefix of hostPort, so its length marks where the port starts: "[::1]:80"
    // leaves ":80", while "[::1]x" leaves "x" and is refused.
    std::string_view rest = hostPort.substr(hostOf(authority).size());
    if (rest.empty())
        return true;
    if (rest.front() != ':')
        return false;
    rest.remove_prefix(1);
    for (char c : rest)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

std::optional<std::string> webLink(std::string_view text)
{
    for (char c : text)
        if (isForbidden(static_cast<unsigned char>(c)))
            return std::nullopt;
    if (!isWellFormedUtf8(text))
        return std::nullopt;
    const auto colon = text.find("://");
    if (colon == std::string_view::npos)
        return std::nullopt;
    std::string scheme;
    for (char c : text.substr(0, colon))
        scheme += lowerAscii(c);
    if (scheme != "http" && scheme != "https")
        return std::nullopt;
    const std::string_view authority = authorityOf(text);
    const std::string_view host = hostOf(authority);
    if (host.empty() || host == "[]" || !portIsValid(authority))
        return std::nullopt;
    return std::string(text);
}

std::string linkHost(std::string_view link)
{
    return std::string(hostOf(authorityOf(link)));
}

std::string lastPathComponent(std::string_view link)
{
    const auto start = link.find("://");
    std::string_view rest = start == std::string_view::npos ? link : link.substr(start + 3);
    rest = rest.substr(0, rest.find_first_of("?#"));
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos)
        return {};
    std::string_view path = rest.substr(slash);
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    // For a path of slashes alone, rfind() gives npos and adding 1 wraps to 0, so the result is
    // empty.
    return std::string(path.substr(path.rfind('/') + 1));
}

std::optional<std::string> servicePathSegment(std::string_view text)
{
    // Empty text is refused here because pathSegment() would return an empty string for it.
    if (text.empty() || !isWellFormedUtf8(text))
        return std::nullopt;
    return pathSegment(text);
}

} // namespace NotchCore
