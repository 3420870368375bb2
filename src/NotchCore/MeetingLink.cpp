#include "NotchCore/MeetingLink.h"

#include <algorithm>
#include <cctype>

namespace NotchCore {

namespace {

bool isAlnum(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

char lower(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Characters that may stand in a link. Anything outside printable ASCII, and the characters
// that text puts around links (quotes, angle brackets of HTML notes), end it.
bool isLinkChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7f)
        return false;
    return std::string_view("<>\"{}|\\^`").find(c) == std::string_view::npos;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (lower(text[i]) != prefix[i])
            return false;
    }
    return true;
}

// Punctuation that ends a sentence is not part of the link before it; a closing bracket is
// kept only when the link opened one.
std::string_view trimTrailing(std::string_view link)
{
    while (!link.empty()) {
        const char c = link.back();
        if (std::string_view(".,;:!?'*").find(c) != std::string_view::npos) {
            link.remove_suffix(1);
            continue;
        }
        if (c == ')' || c == ']') {
            const char open = c == ')' ? '(' : '[';
            if (std::count(link.begin(), link.end(), open) < std::count(link.begin(), link.end(), c)) {
                link.remove_suffix(1);
                continue;
            }
        }
        break;
    }
    return link;
}

// A domain name as people write it without a scheme: two or more labels, the last one
// letters only.
bool isPlainDomain(std::string_view host)
{
    if (host.empty())
        return false;
    std::size_t labels = 0;
    std::size_t begin = 0;
    while (true) {
        const std::size_t dot = host.find('.', begin);
        const std::string_view label = host.substr(begin, dot == std::string_view::npos ? host.npos : dot - begin);
        if (label.empty() || label.front() == '-' || label.back() == '-')
            return false;
        for (char c : label) {
            if (!isAlnum(c) && c != '-')
                return false;
        }
        ++labels;
        if (dot == std::string_view::npos) {
            const bool letters = std::all_of(label.begin(), label.end(),
                                             [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
            return labels >= 2 && label.size() >= 2 && letters;
        }
        begin = dot + 1;
    }
}

// The host of "scheme://authority/...": without user information and port.
std::string_view hostOf(std::string_view afterSlashes)
{
    std::string_view authority = afterSlashes.substr(0, afterSlashes.find_first_of("/?#"));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    if (!authority.empty() && authority.front() == '[')
        return authority.substr(0, authority.find(']') + 1);
    return authority.substr(0, authority.find(':'));
}

void linksInRun(std::string_view run, std::vector<DetectedLink>& out)
{
    if (run.find("://") != std::string_view::npos) {
        // With a scheme only http and https count; the rest of the run belongs to that link.
        for (std::size_t p = 0; p < run.size(); ++p) {
            if (p > 0 && isAlnum(run[p - 1]))
                continue;
            std::size_t schemeLength = 0;
            if (startsWithNoCase(run.substr(p), "https://"))
                schemeLength = 8;
            else if (startsWithNoCase(run.substr(p), "http://"))
                schemeLength = 7;
            else
                continue;
            const std::string_view link = trimTrailing(run.substr(p));
            if (link.size() > schemeLength) {
                const std::string_view host = hostOf(link.substr(schemeLength));
                if (!host.empty())
                    out.push_back({std::string(link), std::string(host)});
            }
            return;
        }
        return;
    }
    // An e-mail address (or "user@host") is not a web link.
    if (run.find('@') != std::string_view::npos)
        return;
    while (!run.empty() && !isAlnum(run.front()))
        run.remove_prefix(1);
    const std::string_view link = trimTrailing(run);
    const std::size_t hostEnd = link.find_first_of("/?#:");
    const std::string_view host = link.substr(0, hostEnd);
    if (!isPlainDomain(host))
        return;
    if (hostEnd != std::string_view::npos && link[hostEnd] == ':') {
        // "host:port" only; "word:rest" is not a link.
        const std::string_view rest = link.substr(hostEnd + 1);
        const std::size_t digits = std::min(rest.find_first_not_of("0123456789"), rest.size());
        if (digits == 0 || (digits < rest.size() && std::string_view("/?#").find(rest[digits]) == std::string_view::npos))
            return;
    }
    out.push_back({"http://" + std::string(link), std::string(host)});
}

} // namespace

std::vector<DetectedLink> detectLinks(std::string_view text)
{
    std::vector<DetectedLink> links;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!isLinkChar(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && isLinkChar(text[end]))
            ++end;
        linksInRun(text.substr(i, end - i), links);
        i = end;
    }
    return links;
}

bool isMeetingHost(std::string_view host)
{
    std::string lowered(host);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), lower);
    const std::string_view h = lowered;
    for (std::string_view entry : kMeetingHosts) {
        if (h == entry)
            return true;
        if (h.size() > entry.size() && h.ends_with(entry) && h[h.size() - entry.size() - 1] == '.')
            return true;
    }
    return false;
}

std::optional<std::string> findMeetingURL(const std::vector<std::optional<std::string>>& texts)
{
    for (const std::optional<std::string>& text : texts) {
        if (!text)
            continue;
        for (const DetectedLink& link : detectLinks(*text)) {
            if (isMeetingHost(link.host))
                return link.url;
        }
    }
    return std::nullopt;
}

} // namespace NotchCore
