/*
 * Builds the address of each service request, either on the service's public origin or below one
 * local base address. The choice rests on m_local: empty means public, and under() fills it,
 * reached from fromEnvironment() when the variable holds a loopback address. request() converts a
 * ServiceRequest to Qt types and calls url(), which extends base(), which reads one table of
 * origins and prefixes. Paths stay percent-encoded all the way, so an escaped slash never turns
 * into a path level.
 */
#include "Platform/WebServices.h"

#include "NotchCore/ServiceRequest.h"
#include "Platform/Log.h"
#include "Platform/WebClient.h"

namespace Platform {

namespace {

struct Entry {
    WebService service;
    const char* origin;
    const char* prefix;
};

// The public hosts, and the prefix each service keeps on a local server.
constexpr Entry kEntries[] = {
    {WebService::ExchangeRates, "https://open.er-api.com", "exchange-rates"},
    {WebService::Translate, "https://translate.googleapis.com", "translate"},
    {WebService::Dictionary, "https://api.dictionaryapi.dev", "dictionary"},
    {WebService::Encyclopedia, "https://en.wikipedia.org", "encyclopedia"},
    {WebService::WebSearch, "https://www.google.com", "web-search"},
    {WebService::Suggestions, "https://suggestqueries.google.com", "suggestions"},
    {WebService::Gemini, "https://generativelanguage.googleapis.com", "gemini"},
    {WebService::Tavily, "https://api.tavily.com", "tavily"},
    {WebService::Lyrics, "https://lrclib.net", "lyrics"},
    {WebService::Artwork, "https://itunes.apple.com", "artwork"},
    {WebService::YouTubeThumbnails, "https://i.ytimg.com", "youtube-thumbnails"},
    {WebService::TwitchPreviews, "https://static-cdn.jtvnw.net", "twitch-previews"},
};

// Searches the table row by row. A service without a row would reach Q_UNREACHABLE, which is
// undefined behaviour, so a new WebService value needs its row in kEntries before anything looks
// it up.
const Entry& entry(WebService service)
{
    for (const Entry& e : kEntries)
        if (e.service == service)
            return e;
    Q_UNREACHABLE();
}

bool isLocalWebAddress(const QUrl& url)
{
    // QUrl keeps the scheme in lower case, so an exact comparison also accepts "HTTP".
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && isLoopback(url);
}

} // namespace

WebServices WebServices::under(const QUrl& base)
{
    WebServices services;
    services.m_local = base.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
    QString path = services.m_local.path(QUrl::FullyEncoded);
    // base() adds its own slash before the prefix, so trailing ones go here: "/x/" is kept as
    // "/x", and lyrics then live under "/x/lyrics" rather than "/x//lyrics".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    services.m_local.setPath(path, QUrl::TolerantMode);
    return services;
}

WebServices WebServices::fromEnvironment()
{
    const QString value = qEnvironmentVariable(kBaseVariable).trimmed();
    if (value.isEmpty())
        return {};
    // Strict parsing makes malformed text an invalid URL instead of a repaired one, and
    // isLocalWebAddress() then refuses it.
    const QUrl base(value, QUrl::StrictMode);
    if (!isLocalWebAddress(base)) {
        Log::info(QStringLiteral("Cannot point the web services at \"%1\" because it is not an http address "
                                 "on this computer; using the real services")
                      .arg(Log::escaped(value)));
        return {};
    }
    Log::info(QStringLiteral("Web services point at %1").arg(Log::escaped(base.toString())));
    return under(base);
}

QUrl WebServices::publicBase(WebService service)
{
    return QUrl(QString::fromLatin1(entry(service).origin));
}

QString WebServices::prefix(WebService service)
{
    return QString::fromLatin1(entry(service).prefix);
}

QUrl WebServices::base(WebService service) const
{
    if (m_local.isEmpty())
        return publicBase(service);
    QUrl url = m_local;
    url.setPath(m_local.path(QUrl::FullyEncoded) + QLatin1Char('/') + prefix(service), QUrl::TolerantMode);
    return url;
}

QUrl WebServices::url(WebService service, const QString& encodedPath, const QueryItems& query) const
{
    QUrl url = base(service);
    // The default mode of setPath() takes its text as decoded and would escape each percent sign
    // again, turning "%2F" into "%252F". TolerantMode takes existing escapes as they stand, which
    // is why encodedPath must come already encoded.
    url.setPath(url.path(QUrl::FullyEncoded) + encodedPath, QUrl::TolerantMode);
    if (!query.isEmpty()) {
        QString text;
        for (const auto& [name, value] : query) {
            if (!text.isEmpty())
                text += QLatin1Char('&');
            // Name and value are encoded before the joining "=" and "&" go in: the item q with the
            // value "a&b=c" becomes "q=a%26b%3Dc" and stays one item.
            text += QString::fromLatin1(QUrl::toPercentEncoding(name)) + QLatin1Char('=')
                + QString::fromLatin1(QUrl::toPercentEncoding(value));
        }
        url.setQuery(text, QUrl::TolerantMode);
    }
    return url;
}

WebRequest WebServices::request(WebService service, const NotchCore::ServiceRequest& request) const
{
    QueryItems query;
    for (const auto& [name, value] : request.query)
        query.append({QString::fromStdString(name), QString::fromStdString(value)});
    WebRequest out;
    out.method = QByteArray::fromStdString(request.method);
    out.url = url(service, QString::fromStdString(request.path), query);
    for (const auto& [name, value] : request.headers)
        out.headers.append({QByteArray::fromStdString(name), QByteArray::fromStdString(value)});
    out.body = QByteArray::fromStdString(request.body);
    out.timeout = request.timeoutSeconds;
    return out;
}

QString WebServices::pathSegment(const QString& text)
{
    // Percent-encoding leaves dots alone, so these two need a test of their own; other texts with
    // dots pass, and "a/b" becomes "a%2Fb".
    if (text == QLatin1String(".") || text == QLatin1String(".."))
        return {};
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace Platform
