/*
 * Splits an address into scheme, host, path and query, and reads components and query values from
 * the result. Parsing first refuses bad characters and broken escapes, then cuts the parts off a
 * shrinking view, with the path as what is left at the end. The path is decoded at once, while the
 * query stays encoded until an item is looked up. A separate function works the other way and
 * encodes text as one path segment.
 */
#include "NotchCore/WebAddress.h"

namespace NotchCore {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Escapes were checked when the address was parsed.
std::string percentDecoded(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A "%" without two hex digits after it is copied as it stands; "%2F" gives 2 * 16 + 15 =
        // 47, a "/".
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// RFC 3986: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) before the first ":".
std::size_t schemeLength(std::string_view text)
{
    // A result of 0 means no scheme. A "/" before the first colon ends the search, so "a/b:c" has
    // none.
    if (text.empty() || !isAsciiLetter(text[0]))
        return 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ':')
            return i;
        if (!isAsciiLetter(c) && !isDigit(c) && c != '+' && c != '-' && c != '.')
            return 0;
    }
    return 0;
}

} // namespace

std::optional<WebAddress> WebAddress::parse(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, so that bytes of 0x80 and above cannot turn negative and be taken for control
        // characters.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c <= 0x20 || c == 0x7F)
            return std::nullopt;
        if (c == '%' && (i + 2 >= text.size() || hexValue(text[i + 1]) < 0 || hexValue(text[i + 2]) < 0))
            return std::nullopt;
    }

    WebAddress address;
    std::string_view rest = text;
    if (const std::size_t length = schemeLength(rest)) {
        address.scheme = std::string(rest.substr(0, length));
        rest.remove_prefix(length + 1);
    }
    // The fragment goes first, because a "?" after the "#" belongs to it and starts no query.
    if (const auto hash = rest.find('#'); hash != std::string_view::npos)
        rest = rest.substr(0, hash);
    if (const auto question = rest.find('?'); question != std::string_view::npos) {
        address.query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        // The user information is dropped before a colon in it could be read as the start of a
        // port.
        if (const auto at = authority.rfind('@'); at != std::string_view::npos)
            authority.remove_prefix(at + 1);
        std::string_view host = authority;
        std::string_view port;
        if (authority.starts_with('[')) {
            const auto close = authority.find(']');
            if (close == std::string_view::npos)
                return std::nullopt;
            // An IPv6 host holds colons of its own, so it ends at the bracket and keeps both
            // brackets.
            host = authority.substr(0, close + 1);
            const std::string_view after = authority.substr(close + 1);
            if (!after.empty()) {
                if (after[0] != ':')
                    return std::nullopt;
                port = after.substr(1);
            }
        } else if (const auto colon = authority.find(':'); colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
        }
        // The port is checked but not kept; an empty one, as in "host:", passes.
        for (char c : port) {
            if (!isDigit(c))
                return std::nullopt;
        }
        if (!host.empty())
            address.host = std::string(host);
    }
    // Decoded only after the cuts above, so an escaped "%3F" becomes a "?" in the path and not the
    // start of a query.
    address.path = percentDecoded(rest);
    return address;
}

std::vector<std::string> WebAddress::pathComponents() const
{
    std::vector<std::string> components;
    if (path.starts_with('/'))
        components.emplace_back("/");
    std::size_t from = 0;
    // The bound includes the size, so the last piece takes the same steps as the others. For
    // "/a/b/", from runs through 0, 1, 3 and 5 and ends at 6; the empty pieces at 0 and 5 are
    // skipped.
    while (from <= path.size()) {
        auto slash = path.find('/', from);
        if (slash == std::string::npos)
            slash = path.size();
        if (slash > from)
            components.push_back(path.substr(from, slash - from));
        from = slash + 1;
    }
    return components;
}

std::optional<std::string> WebAddress::queryValue(std::string_view name) const
{
    if (!query)
        return std::nullopt;
    std::string_view rest = *query;
    while (true) {
        const auto amp = rest.find('&');
        // Items are cut before decoding, so an escaped "&" or "=" stays in its value. Only the
        // first "=" splits: "v=a=b" gives "a=b".
        const std::string_view item = rest.substr(0, amp);
        const auto equals = item.find('=');
        if (percentDecoded(item.substr(0, equals)) == name)
            return equals == std::string_view::npos ? std::nullopt
                                                    : std::optional<std::string>(percentDecoded(item.substr(equals + 1)));
        if (amp == std::string_view::npos)
            return std::nullopt;
        rest.remove_prefix(amp + 1);
    }
}

std::optional<std::string> pathSegment(std::string_view text)
{
    if (text == "." || text == "..")
        return std::nullopt;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        if (isAsciiLetter(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(c);
        } else {
            // The unsigned byte makes the shift give an index from 0 to 15; the UTF-8 bytes C3 A9
            // become "%C3%A9".
            const auto byte = static_cast<unsigned char>(c);
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0xF]);
        }
    }
    return out;
}

} // namespace NotchCore
