#include "Features/Agents/HTTPRequest.h"

#include <QStringDecoder>

#include <algorithm>
#include <limits>

namespace {

QString trimmedOfBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && (text[first] == QLatin1Char(' ') || text[first] == QLatin1Char('\t')))
        ++first;
    while (last > first && (text[last - 1] == QLatin1Char(' ') || text[last - 1] == QLatin1Char('\t')))
        --last;
    return text.mid(first, last - first);
}

// A decimal integer with an optional sign; anything else (or a value that does not fit) is 0.
qint64 contentLength(const QString& text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    if (i == text.size())
        return 0;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
        const int digit = c.unicode() - '0';
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    return negative ? 0 : value;
}

} // namespace

std::optional<HTTPRequest> HTTPRequest::parse(const QByteArray& bytes)
{
    HTTPRequestReader reader;
    qsizetype offset = 0;
    for (;;) {
        qsizetype used = 0;
        const auto status = reader.feed(QByteArrayView(bytes).sliced(offset), &used);
        offset += used;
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
        const qsizetype take = std::min(bytes.size(), room);
        m_head.append(bytes.first(take));
        const qsizetype end = m_head.indexOf("\r\n\r\n", std::max<qsizetype>(0, m_scanned - 3));
        if (end < 0) {
            m_scanned = m_head.size();
            *used = take;
            return take < bytes.size() || m_head.size() >= m_headerLimit ? Status::tooLarge : Status::reading;
        }
        // Bytes after the blank line belong to the body: give them back.
        const qsizetype headEnd = end + 4;
        *used = take - (m_head.size() - headEnd);
        m_head.truncate(end);
        m_headRead = true;
        const Status status = readHead();
        m_head = QByteArray();
        if (status != Status::head)
            return status;
        return m_length == 0 ? Status::whole : Status::head;
    }
    // Checked here, not with the head: a body that is discarded has no limit.
    if (!m_discardBody && m_length > m_bodyLimit)
        return Status::tooLarge;
    const qint64 want = m_length - m_bodySeen;
    const qsizetype take = qsizetype(std::min<qint64>(want, bytes.size()));
    if (!m_discardBody)
        m_request.body.append(bytes.first(take));
    m_bodySeen += take;
    *used = take;
    return m_bodySeen == m_length ? Status::whole : Status::reading;
}

HTTPRequestReader::Status HTTPRequestReader::readHead()
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString block = utf8(QByteArrayView(m_head));
    if (utf8.hasError())
        return Status::malformed;

    const QStringList lines = block.split(QStringLiteral("\r\n"));
    const QStringList words = lines.first().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2)
        return Status::malformed;

    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        m_request.headers.insert(line.left(colon).toLower(), trimmedOfBlanks(line.mid(colon + 1)));
    }
    m_length = contentLength(m_request.headers.value(QStringLiteral("content-length")));
    m_request.method = words[0];
    const QStringList pathParts = words[1].split(QLatin1Char('?'), Qt::SkipEmptyParts);
    m_request.path = pathParts.isEmpty() ? QString() : pathParts.first();
    return Status::head;
}
