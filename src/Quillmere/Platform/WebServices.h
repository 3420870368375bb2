#pragma once

#include "Platform/WebClient.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <array>

namespace NotchCore {
struct ServiceRequest;
}

namespace Platform {

/// Every outside web service the program talks to, or sends the user to.
enum class WebService {
    ExchangeRates,
    Translate,
    Dictionary,
    /// Page search, page summaries and page links.
    Encyclopedia,
    /// The results page opened in the browser.
    WebSearch,
    Suggestions,
    /// The generative-answer API.
    Gemini,
    /// The web-answer API.
    Tavily,
    Lyrics,
    /// The music and film catalogue searched for cover images.
    Artwork,
    YouTubeThumbnails,
    /// Live channels' preview images.
    TwitchPreviews,
};

/// Query items in the order they are sent; values are plain text.
using QueryItems = QList<QPair<QString, QString>>;

/// The base address of each web service. By default the services' public addresses;
/// pointed at one local server (a fake for tests and manual runs), every service keeps
/// its own paths below a prefix of its own: base + "/" + prefix(service). A value type,
/// made once by the application and handed to whoever sends requests.
class WebServices {
public:
    /// Names a loopback http address, e.g. http://127.0.0.1:8765, to serve every service.
    static constexpr const char* kBaseVariable = "QUILLMERE_WEB_BASE";

    static constexpr std::array<WebService, 12> kAll = {
        WebService::ExchangeRates,
        WebService::Translate,
        WebService::Dictionary,
        WebService::Encyclopedia,
        WebService::WebSearch,
        WebService::Suggestions,
        WebService::Gemini,
        WebService::Tavily,
        WebService::Lyrics,
        WebService::Artwork,
        WebService::YouTubeThumbnails,
        WebService::TwitchPreviews,
    };

    /// The public addresses.
    WebServices() = default;
    /// Every service below `base`, each under its prefix.
    static WebServices under(const QUrl& base);
    /// under() the address in QUILLMERE_WEB_BASE when it is set; the public addresses
    /// when it is not, or when it is not a loopback http address (refused in the log).
    static WebServices fromEnvironment();

    /// Where the service lives: its public https origin, or the local base + prefix.
    QUrl base(WebService service) const;
    /// base(service) followed by `encodedPath` (already percent-encoded, starting with
    /// "/") and the query items in order. Every value is percent-encoded but for letters,
    /// digits and "-._~", so "+", "&", "=" and "#" in a value stay part of it.
    QUrl url(WebService service, const QString& encodedPath, const QueryItems& query = {}) const;
    /// `request` addressed to `service`: its path and query items as url() makes them,
    /// with its method, headers, body and time-out.
    WebRequest request(WebService service, const NotchCore::ServiceRequest& request) const;
    /// True when pointed at a local server.
    bool isLocal() const { return !m_local.isEmpty(); }

    /// The public origin of a service, e.g. https://lrclib.net.
    static QUrl publicBase(WebService service);
    /// The path prefix of a service on a local server, e.g. "lyrics".
    static QString prefix(WebService service);
    /// One path segment from plain text: every character but letters, digits and "-._~"
    /// percent-encoded, "/" too, so outside text never adds a level to the path. "." and
    /// "..", which would stay or climb a level, give the empty text: no address.
    static QString pathSegment(const QString& text);

private:
    QUrl m_local;
};

} // namespace Platform
