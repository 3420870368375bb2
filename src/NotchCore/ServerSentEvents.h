#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace NotchCore {

/// Reads the data lines of a server-sent event stream as its body arrives in pieces of
/// any size. A line ends at LF, CR or CRLF (also when the pair is split between two
/// pieces). Each line that starts with "data:" yields the rest of the line with spaces
/// and tabs trimmed from both ends; every other line (comments, event names, ids, blank
/// lines) yields nothing. Each data line stands alone: lines are not joined into events.
class ServerSentEvents {
public:
    /// The payloads of the data lines that `bytes` completes, in order.
    std::vector<std::string> feed(std::string_view bytes);
    /// The body ended normally: a last line without a line break counts too. Not called
    /// when the stream broke off, so half a line is never read.
    std::vector<std::string> finish();

private:
    void endLine(std::vector<std::string>& out);

    std::string m_line;
    bool m_afterCR = false;
};

} // namespace NotchCore
