/*
 * Checks two ways of reading an HTTP request: HTTPRequest::parse on bytes held in one piece, and
 * HTTPRequestReader, which is fed in pieces and reports a status. parse gives nothing for both
 * unfinished and malformed requests, while the reader tells them apart and applies size limits.
 * feedAll drives the reader, offering it again the bytes left over once the head is reported.
 */
#include "Features/Agents/HTTPRequest.h"

#include <gtest/gtest.h>

namespace {

TEST(HTTPRequest, ParsesOnlyWholeRequests)
{
    const QByteArray whole = "POST /event?x=1 HTTP/1.1\r\nX-Quillmere-Token:  abc \t\r\nContent-Length: 5\r\n"
                             "x-a: 1\r\nX-A: 2\r\nno colon here\r\n\r\nhello";
    for (qsizetype k = 0; k < whole.size(); ++k)
        EXPECT_FALSE(HTTPRequest::parse(whole.left(k))) << "prefix of " << k << " bytes";
    const auto request = HTTPRequest::parse(whole + "extra");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "POST");
    EXPECT_EQ(request->path, "/event");
    EXPECT_EQ(request->headers.value("x-quillmere-token"), "abc");
    EXPECT_EQ(request->headers.value("x-a"), "2");
    // Three entries remain of five lines: names are lower-cased, so x-a and X-A share one where
    // the later value wins, and the line without a colon is skipped.
    EXPECT_EQ(request->headers.size(), 3);
    EXPECT_EQ(request->body, "hello");
}

TEST(HTTPRequest, LineAndLengthVariants)
{
    const struct {
        QByteArray bytes;
        bool whole;
        QByteArray method, path;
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

// Feeds `bytes` in pieces of `step`, discarding the body when asked; the last status.
HTTPRequestReader::Status feedAll(HTTPRequestReader& reader, const QByteArray& bytes, qsizetype step,
                                  bool discard = false, int* heads = nullptr)
{
    using Status = HTTPRequestReader::Status;
    Status status = Status::reading;
    // The offset grows by what feed used, inside the inner loop, so a piece the reader left half
    // read goes on from there.
    for (qsizetype offset = 0; offset < bytes.size();) {
        QByteArrayView piece = QByteArrayView(bytes).sliced(offset, std::min(step, bytes.size() - offset));
        while (!piece.isEmpty()) {
            qsizetype used = 0;
            status = reader.feed(piece, &used);
            offset += used;
            piece = piece.sliced(used);
            if (status == Status::head) {
                if (heads)
                    ++*heads;
                // The body has to be waived here, after the head and before any body byte is fed.
                if (discard)
                    reader.discardBody();
                continue;
            }
            if (status != Status::reading)
                return status;
        }
    }
    return status;
}

TEST(HTTPRequestReader, SameRequestWhateverThePieces)
{
    using Status = HTTPRequestReader::Status;
    const QByteArray whole = "POST /event HTTP/1.1\r\nx-a: 1\r\nContent-Length: 5\r\n\r\nhello";
    // Pieces of 1 split each CRLF, while 100 exceeds the 61 bytes and brings the head, body and
    // surplus together.
    for (const qsizetype step : {1, 2, 3, 7, 100}) {
        HTTPRequestReader reader;
        int heads = 0;
        EXPECT_EQ(feedAll(reader, whole + "extra", step, false, &heads), Status::whole) << step;
        EXPECT_EQ(heads, 1) << step;
        EXPECT_EQ(reader.request().body, "hello") << step;
        EXPECT_EQ(reader.request().headers.value("x-a"), "1") << step;
        // Only the five body bytes still count; neither the parsed head nor the surplus does.
        EXPECT_EQ(reader.buffered(), 5) << step;
    }
    // A body read past is counted but not kept.
    HTTPRequestReader discarding;
    EXPECT_EQ(feedAll(discarding, whole, 1, true), Status::whole);
    EXPECT_TRUE(discarding.request().body.isEmpty());
    EXPECT_EQ(discarding.buffered(), 0);
}

TEST(HTTPRequestReader, LimitsAndMalformedHeads)
{
    using Status = HTTPRequestReader::Status;
    // With a limit of 16 the first head just fits: 8 bytes for the request line, 6 for the header
    // and 2 for the blank line, each with its CRLF. One more digit makes 17. A body is refused on
    // its announced length, 5 against 4, though only two bytes have come.
    const struct {
        const char* name;
        QByteArray bytes;
        qsizetype headerLimit, bodyLimit;
        Status status;
    } cases[] = {
        {"header within its limit", "GET /a\r\nx: 1\r\n\r\n", 16, 0, Status::whole},
        {"header past its limit", "GET /a\r\nx: 12\r\n\r\n", 16, 0, Status::tooLarge},
        {"no blank line within the limit", QByteArray(40, 'a'), 16, 0, Status::tooLarge},
        {"body within its limit", "GET /a\r\nContent-Length: 4\r\n\r\nabcd", 64, 4, Status::whole},
        {"body announced past its limit", "GET /a\r\nContent-Length: 5\r\n\r\nab", 64, 4, Status::tooLarge},
        {"one word", "GET\r\n\r\n", 64, 0, Status::malformed},
        {"not UTF-8", "GET /a\r\nx: \xff\r\n\r\n", 64, 0, Status::malformed},
        {"LF only", "GET /a\n\n", 64, 0, Status::reading},
    };
    for (const auto& c : cases) {
        for (const qsizetype step : {1, 1000}) {
            HTTPRequestReader reader(c.headerLimit, c.bodyLimit);
            EXPECT_EQ(feedAll(reader, c.bytes, step), c.status) << c.name << " in pieces of " << step;
            // This holds for refused input too: of 40 bytes offered at once against a limit of 16,
            // at most 16 may be kept.
            EXPECT_LE(reader.buffered(), c.headerLimit + c.bodyLimit) << c.name;
        }
    }
}

} // namespace
