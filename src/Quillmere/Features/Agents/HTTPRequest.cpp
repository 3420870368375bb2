/*
 * Turns bytes that arrive in pieces into one HTTP request. HTTPRequestReader::feed() first gathers
 * the header block, has readHead() split it into method, path and headers, and then counts body
 * bytes up to the announced length. It reports how many bytes it took, so the caller must offer
 * the rest again, as HTTPRequest::parse() does in its loop. The head is reported separately when a
 * body follows, which gives the caller a chance to discard that body.
 */
#include "Features/Agents/HTTPRequest.h"

#include <algorithm>
#include <limits>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView trimmedOfBlanks(QByteArrayView text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    return text.sliced(first, last - first);
}

// A decimal integer with an optional sign; anything else (or a value that does not fit) is 0.
qint64 contentLength(QByteArrayView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Empty text, as from a missing header, and a lone sign both end here.
    if (i == text.size())
        return 0;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return 0;
        const int digit = c - '0';
        // Tests for overflow before multiplying: 922337203685477580 may still be followed by a 7,
        // which gives the largest qint64, but not by an 8.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    // The digits are checked first, then the sign decides: "+5" gives 5 and "-5" gives 0.
    return negative ? 0 : value;
}

// The next word of `line` from `*at` on, words being parted by runs of spaces.
QByteArrayView nextWord(QByteArrayView line, qsizetype* at)
{
    // Only spaces part words, so a tab stays inside one. At the end of the line the result is
    // empty, which readHead() uses to notice a missing word.
    qsizetype i = *at;
    while (i < line.size() && line[i] == ' ')
        ++i;
    const qsizetype start = i;
    while (i < line.size() && line[i] != ' ')
        ++i;
    *at = i;
    return line.sliced(start, i - start);
}

} // namespace

const std::pair<QByteArray, QByteArray>* HTTPHeaders::find(QByteArrayView name) const
{
    for (const auto& item : m_items) {
        if (QByteArrayView(item.first) == name)
            return &item;
    }
    return nullptr;
}

QByteArrayView HTTPHeaders::value(QByteArrayView name) const
{
    const auto* item = find(name);
    // An absent header and an empty one look the same here; contains() tells them apart. The view
    // points into the stored value, so it must not outlive a change to the headers.
    return item ? QByteArrayView(item->second) : QByteArrayView();
}

void HTTPHeaders::set(QByteArray name, QByteArray value)
{
    for (auto& item : m_items) {
        // Replacing in place keeps the position of the first occurrence, which matters because
        // equality compares order too.
        if (item.first == name) {
            item.second = std::move(value);
            return;
        }
    }
    m_items.emplace_back(std::move(name), std::move(value));
}

std::optional<HTTPRequest> HTTPRequest::parse(const QByteArray& bytes)
{
    HTTPRequestReader reader;
    qsizetype offset = 0;
    for (;;) {
        qsizetype used = 0;
        const auto status = reader.feed(QByteArrayView(bytes).sliced(offset), &used);
        offset += used;
        // The reader reports head at most once and the next call goes on with the body, so the
        // loop ends.
        if (status == HTTPRequestReader::Status::head)
            continue;
        if (status == HTTPRequestReader::Status::whole)
            return reader.takeRequest();
        return std::nullopt;
    }
}

HTTPRequestReader::Status HTTPRequestReader::feed(QByteArrayView bytes, qsizetype* used)
{
    *used = 0;
    if (!m_headRead) {
        // Only the new bytes and the three before them can complete the blank line.
        const qsizetype room = m_headerLimit - m_head.size();
        // Never holds more than the header limit, however large the piece is.
        const qsizetype take = std::min(bytes.size(), room);
        m_head.append(bytes.first(take));
        const qsizetype end = m_head.indexOf("\r\n\r\n", std::max<qsizetype>(0, m_scanned - 3));
        if (end < 0) {
            m_scanned = m_head.size();
            *used = take;
            // Reaching the limit without a blank line is already too large, since no further byte
            // could be taken. The four bytes of the blank line count towards the limit, and a
            // block that ends exactly on it passes.
            return take < bytes.size() || m_head.size() >= m_headerLimit ? Status::tooLarge : Status::reading;
        }
        // Bytes after the blank line belong to the body: give them back.
        const qsizetype headEnd = end + 4;
        *used = take - (m_head.size() - headEnd);
        // Cut only after the count above, which needs the full size. With 10 bytes held, 20 given
        // and the blank line found at 20, 6 bytes lie beyond it and 14 are reported as used.
        m_head.truncate(end);
        m_headRead = true;
        const Status status = readHead();
        // readHead() has copied what it keeps, so the block can be freed, and buffered() then
        // counts the body alone.
        m_head = QByteArray();
        if (status != Status::head)
            return status;
        return m_length == 0 ? Status::whole : Status::head;
    }
    // Checked here, not with the head: a body that is discarded has no limit.
    if (!m_discardBody && m_length > m_bodyLimit)
        return Status::tooLarge;
    const qint64 want = m_length - m_bodySeen;
    // The minimum is taken in 64 bits because the announced length may exceed qsizetype; the
    // result is no larger than the piece, so the cast loses nothing.
    const qsizetype take = qsizetype(std::min<qint64>(want, bytes.size()));
    if (!m_discardBody)
        m_request.body.append(bytes.first(take));
    // Discarded bytes count as well, so the end of the request is found in the same way.
    m_bodySeen += take;
    *used = take;
    // Once the request is whole, another call takes nothing and reports whole again.
    return m_bodySeen == m_length ? Status::whole : Status::reading;
}

HTTPRequestReader::Status HTTPRequestReader::readHead()
{
    const QByteArrayView block(m_head);
    if (!block.isValidUtf8())
        return Status::malformed;

    qsizetype lineEnd = block.indexOf("\r\n");
    const QByteArrayView requestLine = lineEnd < 0 ? block : block.first(lineEnd);
    qsizetype at = 0;
    const QByteArrayView method = nextWord(requestLine, &at);
    const QByteArrayView target = nextWord(requestLine, &at);
    // The line needs two words; whatever follows the target is not looked at.
    if (method.isEmpty() || target.isEmpty())
        return Status::malformed;

    while (lineEnd >= 0) {
        const qsizetype start = lineEnd + 2;
        // lineEnd is the break before the current line and now moves to the one after it. At -1
        // the line runs to the end of the block and is the last.
        lineEnd = block.indexOf("\r\n", start);
        const QByteArrayView line = block.sliced(start, (lineEnd < 0 ? block.size() : lineEnd) - start);
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        // Only the first colon parts name from value, so "Host: localhost:8080" is stored as host
        // with localhost:8080.
        m_request.headers.set(line.first(colon).toByteArray().toLower(),
                              trimmedOfBlanks(line.sliced(colon + 1)).toByteArray());
    }
    m_length = contentLength(m_request.headers.value("content-length"));
    m_request.method = method.toByteArray();
    // The path is the first non-empty part between question marks.
    QByteArrayView path = target;
    // "/a?b=1" and "?/a?b=1" both give /a; a target of question marks alone gives an empty path.
    while (path.startsWith('?'))
        path = path.sliced(1);
    const qsizetype query = path.indexOf('?');
    m_request.path = (query < 0 ? path : path.first(query)).toByteArray();
    return Status::head;
}
