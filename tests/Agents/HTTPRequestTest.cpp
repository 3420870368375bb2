/*
 * Checks HTTPRequest::parse on complete, cut off and oddly formed input. A result means that the
 * head and the whole announced body have arrived; no result covers both input that is still too
 * short and input that is refused. The first test takes one rich request apart, and the second
 * runs a table of request lines and lengths.
 */
#include "Features/Agents/HTTPRequest.h"

#include <gtest/gtest.h>

namespace {

TEST(HTTPRequest, ParsesOnlyWholeRequests)
{
    const QByteArray whole = "POST /event?x=1 HTTP/1.1\r\nX-Quillmere-Token:  abc \t\r\nContent-Length: 5\r\n"
                             "x-a: 1\r\nX-A: 2\r\nno colon here\r\n\r\nhello";
    // Each shorter prefix must give nothing, even the one that lacks just the last byte of the
    // five byte body.
    for (qsizetype k = 0; k < whole.size(); ++k)
        EXPECT_FALSE(HTTPRequest::parse(whole.left(k))) << "prefix of " << k << " bytes";
    // Content-Length ends the body, so the bytes after hello are not part of it.
    const auto request = HTTPRequest::parse(whole + "extra");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "POST");
    EXPECT_EQ(request->path, "/event");
    EXPECT_EQ(request->headers.value("x-quillmere-token"), "abc");
    // Header names are matched in lower case and the later duplicate wins.
    EXPECT_EQ(request->headers.value("x-a"), "2");
    // The token, the length and x-a make three; the line without a colon is skipped.
    EXPECT_EQ(request->headers.size(), 3);
    EXPECT_EQ(request->body, "hello");
}

TEST(HTTPRequest, LineAndLengthVariants)
{
    // A length that is not a number, is negative or overflows counts as no body, while +2 reads
    // two bytes. A length of 3 with two bytes present is still incomplete.
    const struct {
        QByteArray bytes;
        bool whole;
        QString method, path;
        QByteArray body;
    } cases[] = {
        {"GET /health?x=1 HTTP/1.1\r\n\r\n", true, "GET", "/health", ""},
        {"get  /a   \r\n\r\n", true, "get", "/a", ""},
        {"GET ?first?second\r\n\r\n", true, "GET", "first", ""},
        {"GET ???\r\n\r\n", true, "GET", "", ""},
        {"GET\r\n\r\n", false, {}, {}, {}},
        {"GET /a\r\nContent-Length: abc\r\n\r\n{}", true, "GET", "/a", ""},
        {"GET /a\r\nContent-Length: -5\r\n\r\n{}", true, "GET", "/a", ""},
        {"GET /a\r\nContent-Length: +2\r\n\r\n{}x", true, "GET", "/a", "{}"},
        {"GET /a\r\nContent-Length: 3\r\n\r\n{}", false, {}, {}, {}},
        {"GET /a\r\nContent-Length: 99999999999999999999\r\n\r\n{}", true, "GET", "/a", ""},
        {"GET /a\r\n\r\n{\"hook_event_name\":\"Stop\"}", true, "GET", "/a", ""},
        {"GET /\xff\r\n\r\n", false, {}, {}, {}},
    };
    for (const auto& c : cases) {
        const auto request = HTTPRequest::parse(c.bytes);
        ASSERT_EQ(bool(request), c.whole) << c.bytes.toStdString();
        if (!request)
            continue;
        EXPECT_EQ(request->method, c.method) << c.bytes.toStdString();
        EXPECT_EQ(request->path, c.path) << c.bytes.toStdString();
        EXPECT_EQ(request->body, c.body) << c.bytes.toStdString();
    }
}

} // namespace
