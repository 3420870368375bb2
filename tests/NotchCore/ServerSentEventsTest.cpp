/*
 * Feeds text in pieces to a ServerSentEvents reader and checks which data payloads come out, and
 * when. The body may be cut anywhere, so the reader has to keep an unfinished line, and a pending
 * CR, between calls to feed. A call to finish marks the end of the body and releases a last line
 * that had no break.
 */
#include "NotchCore/ServerSentEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using NotchCore::ServerSentEvents;
using Lines = std::vector<std::string>;

namespace {

// Collects the payloads of all pieces in arrival order. Passing false for ends leaves out finish,
// as for a connection that broke off, so an incomplete last line is not returned.
Lines read(const std::vector<std::string>& pieces, bool ends)
{
    ServerSentEvents reader;
    Lines out;
    for (const std::string& piece : pieces)
        for (std::string& line : reader.feed(piece))
            out.push_back(std::move(line));
    if (ends)
        for (std::string& line : reader.finish())
            out.push_back(std::move(line));
    return out;
}

} // namespace

TEST(ServerSentEvents, ReadsDataLines)
{
    struct Case {
        const char* what;
        std::vector<std::string> pieces;
        bool ends;
        Lines expected;
    };
    // Blanks around a payload are trimmed, but an empty data line still yields an empty string. A
    // CR ends a line at once, and an LF right after it belongs to the same break, even with an
    // empty piece between them.
    const Case cases[] = {
        {"two events", {"data: {\"a\":1}\n\ndata: {\"b\":2}\n\n"}, true, {"{\"a\":1}", "{\"b\":2}"}},
        {"no space after the colon", {"data:{\"a\":1}\n"}, true, {"{\"a\":1}"}},
        {"spaces and tabs around the payload", {"data: \t {\"a\":1} \t\n"}, true, {"{\"a\":1}"}},
        {"comments, names, ids and blank lines",
         {": keep-alive\nevent: message\nid: 7\n\n\ndata: x\nretry: 10\n"},
         true,
         {"x"}},
        {"an empty data line", {"data:\ndata:   \n"}, true, {"", ""}},
        {"data is case-sensitive and must start the line", {"Data: x\n data: y\ndata : z\n"}, true, {}},
        {"CRLF", {"data: a\r\n\r\ndata: b\r\n"}, true, {"a", "b"}},
        {"lone CR", {"data: a\rdata: b\r"}, true, {"a", "b"}},
        {"CRLF split between pieces", {"data: a\r", "", "\ndata: b\r", "\n"}, true, {"a", "b"}},
        {"CR then a blank line across pieces", {"data: a\r", "\r\ndata: b\n"}, true, {"a", "b"}},
        {"line split byte by byte", {"d", "a", "t", "a", ":", " ", "{", "}", "\n"}, true, {"{}"}},
        {"event split mid-payload", {"data: {\"te", "xt\":\"hi\"}\n\n"}, true, {"{\"text\":\"hi\"}"}},
        {"last line without a break, body ended", {"data: a\n", "data: b"}, true, {"a", "b"}},
        {"stream cut mid-event", {"data: a\n", "data: {\"te"}, false, {"a"}},
        {"payload keeps inner colons and spaces", {"data: {\"t\": \"a: b\"}\n"}, true, {"{\"t\": \"a: b\"}"}},
        {"nothing at all", {}, true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(c.pieces, c.ends), c.expected) << c.what;
}

TEST(ServerSentEvents, YieldsEachLineAsItsBreakArrives)
{
    ServerSentEvents reader;
    EXPECT_EQ(reader.feed("data: a"), Lines{});
    EXPECT_EQ(reader.feed("\ndata: b"), Lines{"a"});
    // The CR releases b without waiting to see whether an LF follows. When the LF does come it
    // must not count as a second line.
    EXPECT_EQ(reader.feed("\r"), Lines{"b"});
    EXPECT_EQ(reader.feed("\n"), Lines{});
    EXPECT_EQ(reader.finish(), Lines{});
}
