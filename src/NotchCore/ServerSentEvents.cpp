/*
 * Cuts a byte stream into lines and hands out the payloads of its data lines. feed() keeps an
 * unfinished line in m_line and a trailing CR in m_afterCR for the next call, and finish() flushes
 * what is left; both go through endLine(), which filters and clears the line.
 */
#include "NotchCore/ServerSentEvents.h"

namespace NotchCore {

namespace {
constexpr std::string_view kData = "data:";

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}
} // namespace

std::vector<std::string> ServerSentEvents::feed(std::string_view bytes)
{
    std::vector<std::string> out;
    // Returning before m_afterCR is reset lets an empty piece come between CR and LF without a
    // second line end.
    if (bytes.empty())
        return out;
    std::size_t start = 0;
    // The LF of a CRLF pair that was split between two pieces ends no second line.
    if (m_afterCR && !bytes.empty() && bytes.front() == '\n')
        start = 1;
    m_afterCR = false;
    for (std::size_t i = start; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\n' && c != '\r')
            continue;
        // m_line may already hold the start of this line from earlier pieces.
        m_line.append(bytes.substr(start, i - start));
        endLine(out);
        if (c == '\r') {
            if (i + 1 == bytes.size())
                m_afterCR = true;
            else if (bytes[i + 1] == '\n')
                ++i;
        }
        start = i + 1;
    }
    if (start < bytes.size())
        m_line.append(bytes.substr(start));
    return out;
}

std::vector<std::string> ServerSentEvents::finish()
{
    std::vector<std::string> out;
    if (!m_line.empty())
        endLine(out);
    m_afterCR = false;
    return out;
}

void ServerSentEvents::endLine(std::vector<std::string>& out)
{
    const std::string_view line = m_line;
    if (line.substr(0, kData.size()) == kData)
        out.emplace_back(trimmed(line.substr(kData.size())));
    m_line.clear();
}

} // namespace NotchCore
