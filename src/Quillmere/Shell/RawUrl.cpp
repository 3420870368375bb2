/*
 * Turns the text of a command URL into a host and a list of query items. QUrl only judges whether
 * the text is well formed; the host and the items are then cut from the text by hand, and value()
 * and has() search those items in written order.
 */
#include "Shell/RawUrl.h"

#include "Platform/Log.h"

#include <QRegularExpression>

bool RawUrl::refusedAsTooLong(const QString& text)
{
    if (text.size() <= kMaxLength)
        return false;
    Log::info(QStringLiteral("Refused a URL of %1 characters: a command URL has at most %2")
                  .arg(text.size())
                  .arg(kMaxLength));
    return true;
}

std::optional<RawUrl> RawUrl::parse(const QString& text)
{
    // Repeated here without a log line, so parse keeps the limit even when refusedAsTooLong was
    // not called first.
    if (text.size() > kMaxLength)
        return std::nullopt;
    QUrl url(text, QUrl::StrictMode);
    // A relative reference such as "timer?x=1" is valid to QUrl but has no scheme, so it is
    // refused separately.
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;

    RawUrl raw;
    raw.m_url = url;

    static const QRegularExpression authority(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://([^/?#]*)"));
    const QRegularExpressionMatch match = authority.match(text);
    if (match.hasMatch()) {
        QString host = match.captured(1);
        // Without an "@", lastIndexOf gives -1 and mid(0) keeps everything. "me@Open:80" becomes
        // "Open:80" here and "Open" once the port is cut.
        host = host.mid(host.lastIndexOf(QLatin1Char('@')) + 1);
        const int colon = host.lastIndexOf(QLatin1Char(':'));
        // A bracketed IPv6 host ends in "]", so its inner colons are not taken for a port: "[::1]"
        // stays whole and "[::1]:80" loses only ":80".
        if (colon >= 0 && !host.endsWith(QLatin1Char(']')))
            host.truncate(colon);
        if (!host.isEmpty())
            raw.m_host = host;
    }

    const int question = text.indexOf(QLatin1Char('?'));
    if (question >= 0) {
        QString query = text.mid(question + 1);
        query.truncate(query.indexOf(QLatin1Char('#')) < 0 ? query.size() : query.indexOf(QLatin1Char('#')));
        if (!query.isEmpty()) {
            const auto decode = [](const QString& part) { return QUrl::fromPercentEncoding(part.toUtf8()); };
            // Split first, decode after, so an escaped "&" or "=" stays inside its value:
            // "a=1%262&b" gives a = "1&2" and b without a value, while "a=" gives an empty value.
            for (const QString& piece : query.split(QLatin1Char('&'))) {
                const int equals = piece.indexOf(QLatin1Char('='));
                if (equals < 0)
                    raw.m_items.append({decode(piece), std::nullopt});
                else
                    raw.m_items.append({decode(piece.left(equals)), decode(piece.mid(equals + 1))});
            }
        }
    }
    return raw;
}

std::optional<QString> RawUrl::value(const QString& name) const
{
    for (const Item& item : m_items) {
        // The first match ends the search even when it has no value: for "a&a=1", value("a") is
        // nothing.
        if (item.name == name)
            return item.value;
    }
    return std::nullopt;
}

bool RawUrl::has(const QString& name) const
{
    for (const Item& item : m_items) {
        if (item.name == name)
            return true;
    }
    return false;
}
