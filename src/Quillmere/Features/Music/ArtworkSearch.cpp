/*
 * Looks up a cover address by trying the media types of a kind one after another until a reply
 * yields a usable one. find() answers from the cache or starts tryType() at the first type, and
 * tryType() calls itself with the next index after each miss. Hits are cached under kind and term,
 * so the same term can have different covers for different kinds.
 */
#include "Features/Music/ArtworkSearch.h"

#include "NotchCore/ArtworkSearch.h"
#include "Platform/WebClient.h"
#include "Platform/WebServices.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace Rules = NotchCore::ArtworkSearch;

ArtworkSearch::ArtworkSearch(Platform::WebClient& web, const Platform::WebServices& services)
    : m_web(web), m_services(services)
{
}

std::optional<QUrl> ArtworkSearch::cached(const QString& term, NotchCore::MediaKind kind) const
{
    const auto found = m_cache.find(Rules::cacheKey(kind, term.toStdString()));
    if (found == m_cache.end())
        return std::nullopt;
    return found->second;
}

void ArtworkSearch::find(const QString& term, NotchCore::MediaKind kind, QObject* context, Done done)
{
    if (const auto hit = cached(term, kind)) {
        // Answers always come later, as a request's would.
        QTimer::singleShot(0, context, [done = std::move(done), url = *hit] { done(url); });
        return;
    }
    tryType(Rules::cacheKey(kind, term.toStdString()), term, kind, 0, context, std::move(done));
}

void ArtworkSearch::tryType(std::string key, QString term, NotchCore::MediaKind kind, std::size_t typeIndex,
                            QObject* context, Done done)
{
    const auto types = Rules::mediaTypes(kind);
    // The types are used up. The answer goes through the event loop because this can be reached
    // directly from find(), when no type gives a valid address.
    if (typeIndex >= types.size()) {
        QTimer::singleShot(0, context, [done = std::move(done)] { done(std::nullopt); });
        return;
    }
    Platform::QueryItems query;
    for (const auto& [name, value] : Rules::query(term.toStdString(), types[typeIndex]))
        query.append({QString::fromStdString(name), QString::fromStdString(value)});
    Platform::WebRequest request;
    request.url = m_services.url(Platform::WebService::Artwork, QString::fromLatin1(Rules::kPath.data()), query);
    // No request can be made for this type, so it counts as a miss and the next one is tried at
    // once.
    if (!request.url.isValid()) {
        tryType(std::move(key), std::move(term), kind, typeIndex + 1, context, std::move(done));
        return;
    }
    // Becomes null when the context is destroyed, which a raw pointer held until the reply would
    // not show.
    QPointer<QObject> guard(context);
    m_web.send(request, context,
               [this, key = std::move(key), term, kind, typeIndex, guard, done](const Platform::WebResponse& response) {
                   // Any status is read: the body decides.
                   const auto found = response.failed()
                       ? std::nullopt
                       : Rules::readReply(
                           std::string_view(response.body.constData(), std::size_t(response.body.size())), kind);
                   // Strict parsing and the check below turn a malformed or relative address into
                   // a miss, like a failed request.
                   const QUrl url = found ? QUrl(QString::fromStdString(*found), QUrl::StrictMode) : QUrl();
                   if (url.isValid() && !url.isRelative()) {
                       // The key does not include the type, so a hit on a later type also spares
                       // the earlier requests next time.
                       m_cache[key] = url;
                       done(url);
                       return;
                   }
                   // With the context gone the chain ends here, without calling done.
                   if (guard)
                       tryType(key, term, kind, typeIndex + 1, guard, done);
               });
}
