#include "Features/Agents/HTTPRequest.h"

#include <QStringDecoder>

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
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    if (end < 0)
        return std::nullopt;

    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString block = utf8(QByteArrayView(bytes.constData(), end));
    if (utf8.hasError())
        return std::nullopt;

    const QStringList lines = block.split(QStringLiteral("\r\n"));
    const QStringList words = lines.first().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2)
        return std::nullopt;

    HTTPRequest request;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        request.headers.insert(line.left(colon).toLower(), trimmedOfBlanks(line.mid(colon + 1)));
    }

    const qint64 length = contentLength(request.headers.value(QStringLiteral("content-length")));
    const qsizetype bodyStart = end + 4;
    if (bytes.size() - bodyStart < length)
        return std::nullopt;

    request.method = words[0];
    const QStringList pathParts = words[1].split(QLatin1Char('?'), Qt::SkipEmptyParts);
    request.path = pathParts.isEmpty() ? QString() : pathParts.first();
    request.body = bytes.mid(bodyStart, length);
    return request;
}
