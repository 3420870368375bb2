/*
 * Looks up the lyrics of one track at a time and publishes state and lines together through one
 * signal. load() settles on demo lines, a kept answer or a request; an exact request without a
 * result falls back to a search, and both end in finish(). m_key names the track wanted now, and
 * the reply handlers compare their captured key with it before touching anything.
 */
#include "Features/Music/LyricsStore.h"

#include "Platform/QmlInstances.h"
#include "Platform/WebServices.h"

#include <QVariantMap>

namespace Lyrics = NotchCore::Lyrics;

namespace {

Lyrics::Reply reply(const Platform::WebResponse& response)
{
    Lyrics::Reply r;
    // A response without a positive status does not count as an answer, even if it is not marked
    // as failed.
    r.answered = !response.failed() && response.status > 0;
    r.status = response.status;
    r.body = response.body.toStdString();
    return r;
}

} // namespace

QByteArray LyricsStore::userAgent()
{
    return QByteArrayLiteral("Quillmere/" QUILLMERE_VERSION);
}

LyricsStore::LyricsStore(Platform::WebClient& web, const Platform::WebServices& services, QObject* parent)
    : QObject(parent), m_web(web), m_services(services)
{
}

LyricsStore::~LyricsStore()
{
    m_flight.cancel();
}

LyricsStore* LyricsStore::create(QQmlEngine* engine, QJSEngine*)
{
    return Platform::QmlInstances::create<LyricsStore>(engine);
}

QString LyricsStore::stateName() const
{
    return QString::fromLatin1(Lyrics::toString(m_state).data(), qsizetype(Lyrics::toString(m_state).size()));
}

QVariantList LyricsStore::lineList() const
{
    QVariantList list;
    list.reserve(qsizetype(m_lines.size()));
    for (const LyricLine& line : m_lines) {
        list.append(QVariantMap{
            {QStringLiteral("id"), line.id},
            {QStringLiteral("time"), line.time ? *line.time : -1.0},
            {QStringLiteral("text"), QString::fromStdString(line.text)},
        });
    }
    return list;
}

void LyricsStore::load(const QString& title, const QString& artist, const QString& album, double duration, bool mock)
{
    // Album and duration are not part of the key, so a call that differs only in those returns
    // early. So does a repeated call after a failed lookup: another track has to be loaded in
    // between before this one is asked again.
    std::string key = Lyrics::trackKey(artist.toStdString(), title.toStdString());
    if (key == m_key)
        return;
    m_key = key;
    // Done before the demo and cache branches too, since they send nothing that would replace the
    // old lookup. The key check alone would not tell an old reply from a new one after going from
    // one track to another and back.
    m_flight.cancel();
    if (mock) {
        show(State::synced, Lyrics::demoLyricsFor(title.toStdString()));
        return;
    }
    if (const auto kept = m_cache.find(key); kept != m_cache.end()) {
        show(kept->second.state, kept->second.lines);
        return;
    }
    // The empty list takes the previous track's lines off the display while the lookup runs.
    show(State::loading, {});
    askExact(key, title, artist, album, duration);
}

int LyricsStore::currentIndex(double position) const
{
    const auto index = Lyrics::currentIndex(m_state, m_lines, position);
    return index ? int(*index) : -1;
}

void LyricsStore::show(State state, std::vector<LyricLine> lines)
{
    m_state = state;
    m_lines = std::move(lines);
    emit changed();
}

Platform::WebRequest LyricsStore::request(const QString& path, const Lyrics::QueryItems& items) const
{
    Platform::QueryItems query;
    for (const auto& [name, value] : items)
        query.append({QString::fromStdString(name), QString::fromStdString(value)});
    Platform::WebRequest request;
    request.url = m_services.url(Platform::WebService::Lyrics, path, query);
    request.headers = {{QByteArrayLiteral("User-Agent"), userAgent()}};
    request.timeout = Lyrics::kRequestTimeout;
    return request;
}

void LyricsStore::askExact(const std::string& key, const QString& title, const QString& artist, const QString& album,
                           double duration)
{
    const auto items = Lyrics::exactQuery(title.toStdString(), artist.toStdString(), album.toStdString(), duration);
    // The handle covers whichever request is under way, exact or search, so one cancel() in load()
    // or the destructor is enough. The path is read up to its terminating zero, so the constant
    // must have one.
    m_flight = m_web.send(request(QString::fromLatin1(Lyrics::kGetPath.data()), items), this,
                          [this, key, title, artist](const Platform::WebResponse& response) {
                              if (key != m_key)
                                  return;
                              const Lyrics::Reply exact = reply(response);
                              if (auto result = Lyrics::readExactReply(exact))
                                  finish(key, std::move(*result));
                              else
                                  askSearch(key, title, artist, !exact.answered);
                          });
}

void LyricsStore::askSearch(const std::string& key, const QString& title, const QString& artist, bool exactUnreached)
{
    const auto items = Lyrics::searchQuery(title.toStdString(), artist.toStdString());
    m_flight = m_web.send(request(QString::fromLatin1(Lyrics::kSearchPath.data()), items), this,
                          [this, key, exactUnreached](const Platform::WebResponse& response) {
                              if (key != m_key)
                                  return;
                              // For example, if the exact request timed out and the search then
                              // finds nothing, the track shows as having no lyrics but is marked
                              // failed, so finish() does not keep that.
                              Lyrics::Result result = Lyrics::readSearchReply(reply(response));
                              // "No lyrics" is only an answer when the exact request got one too.
                              if (exactUnreached && result.state == State::none)
                                  result.failed = true;
                              finish(key, std::move(result));
                          });
}

void LyricsStore::finish(const std::string& key, Lyrics::Result result)
{
    // Not reaching the service says nothing about the track: it is asked again next time.
    if (!result.failed)
        m_cache[key] = Kept{result.state, result.lines};
    // A failed result is shown as well, just not kept. The move has to come after the copy into
    // the cache, or the kept entry would lose its lines.
    show(result.state, std::move(result.lines));
}
