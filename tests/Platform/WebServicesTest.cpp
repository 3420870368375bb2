/*
 * Checks how the address of a web service is put together and which server it points at. By
 * default each service has its own public https origin; under a local base they share one server,
 * each below its own prefix. That base can come from an environment variable, which the tests
 * change through a scoped helper that puts the old value back. Most cases compare finished
 * addresses as text, and the last one sends a real request to a fake server to see what arrives.
 */
#include "Platform/WebServices.h"
#include "FakeClock.h"
#include "FakeWebServer.h"
#include "Platform/QtWebClient.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QTest>

#include <optional>

using Platform::WebService;
using Platform::WebServices;

namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // A null value removes the variable, while an empty one sets it to nothing; the tests need
    // both. The old state is read in the initialisers, before the body changes it.
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name has to outlive the object, as a constant does.
    const char* m_name;
    QByteArray m_old;
    // Tells a variable that was unset from one that was set but empty, so that each is put back as
    // it was.
    bool m_had;
};

} // namespace

TEST(WebServices, PublicAddressesAreHttpsOriginsWithDistinctPrefixes)
{
    const WebServices services;
    EXPECT_FALSE(services.isLocal());
    QSet<QString> prefixes;
    for (WebService service : WebServices::kAll) {
        const QUrl base = services.base(service);
        EXPECT_EQ(base.scheme(), QStringLiteral("https")) << base.toString().toStdString();
        EXPECT_FALSE(base.host().isEmpty());
        // Service paths such as /api/get bring their own leading slash, so the base has to end
        // with the host.
        EXPECT_TRUE(base.path().isEmpty()) << base.toString().toStdString();
        const QString prefix = WebServices::prefix(service);
        EXPECT_FALSE(prefix.isEmpty());
        // A prefix becomes exactly one level of the local address, so a slash inside it would
        // break the layout.
        EXPECT_FALSE(prefix.contains(QLatin1Char('/')));
        prefixes.insert(prefix);
    }
    // The set drops duplicates, so it is as large as the list of services only if no two share a
    // prefix. Two that did would answer for each other on a local server.
    EXPECT_EQ(prefixes.size(), qsizetype(WebServices::kAll.size()));
    EXPECT_EQ(services.url(WebService::Lyrics, QStringLiteral("/api/get")).toString(),
              QStringLiteral("https://lrclib.net/api/get"));
}

TEST(WebServices, LocalBaseKeepsEachServicePathUnderItsPrefix)
{
    // The base ends in a slash and the prefix still follows after just one.
    const WebServices services = WebServices::under(QUrl(QStringLiteral("http://127.0.0.1:8765/")));
    EXPECT_TRUE(services.isLocal());
    struct Case {
        WebService service;
        QString path;
        Platform::QueryItems query;
        const char* expected;
    };
    // Two encodings matter here. The %2F from pathSegment() must not be encoded again into %252F,
    // and in a query + becomes %2B, & becomes %26 and é its two UTF-8 bytes, %C3%A9.
    const Case cases[] = {
        {WebService::ExchangeRates, "/v6/latest/USD", {}, "http://127.0.0.1:8765/exchange-rates/v6/latest/USD"},
        {WebService::Translate,
         "/translate_a/single",
         {{"client", "gtx"}, {"sl", "auto"}, {"tl", "fr"}, {"dt", "t"}, {"q", "Hello"}},
         "http://127.0.0.1:8765/translate/translate_a/single?client=gtx&sl=auto&tl=fr&dt=t&q=Hello"},
        {WebService::Encyclopedia,
         "/api/rest_v1/page/summary/" + WebServices::pathSegment("AC/DC"),
         {},
         "http://127.0.0.1:8765/encyclopedia/api/rest_v1/page/summary/AC%2FDC"},
        {WebService::Gemini,
         "/v1beta/models/gemini-flash-latest:streamGenerateContent",
         {{"alt", "sse"}},
         "http://127.0.0.1:8765/gemini/v1beta/models/gemini-flash-latest:streamGenerateContent?alt=sse"},
        {WebService::Suggestions,
         "/complete/search",
         {{"client", "firefox"}, {"q", "c++ & co=1 #2 é"}},
         "http://127.0.0.1:8765/suggestions/complete/search?client=firefox&q=c%2B%2B%20%26%20co%3D1%20%232%20%C3%A9"},
    };
    // Compared fully encoded, because the default text form of a QUrl decodes some characters and
    // would hide the difference.
    for (const Case& c : cases)
        EXPECT_EQ(services.url(c.service, c.path, c.query).toString(QUrl::FullyEncoded).toStdString(), c.expected);
    EXPECT_EQ(services.base(WebService::TwitchPreviews).toString().toStdString(),
              "http://127.0.0.1:8765/twitch-previews");
}

TEST(WebServices, PathSegmentNeverAddsOrClimbsALevel)
{
    EXPECT_EQ(WebServices::pathSegment(QStringLiteral("Albert_Einstein")), QStringLiteral("Albert_Einstein"));
    EXPECT_EQ(WebServices::pathSegment(QStringLiteral("AC/DC")), QStringLiteral("AC%2FDC"));
    EXPECT_EQ(WebServices::pathSegment(QStringLiteral("a?b#c d%")), QStringLiteral("a%3Fb%23c%20d%25"));
    EXPECT_EQ(WebServices::pathSegment(QStringLiteral("Café")), QStringLiteral("Caf%C3%A9"));
    // Three dots are an ordinary name, but "." and ".." are resolved as this level and the one
    // above, and encoding the dots would not prevent it. Those two give an empty segment instead.
    EXPECT_EQ(WebServices::pathSegment(QStringLiteral("...")), QStringLiteral("..."));
    EXPECT_TRUE(WebServices::pathSegment(QStringLiteral("..")).isEmpty());
    EXPECT_TRUE(WebServices::pathSegment(QStringLiteral(".")).isEmpty());
}

TEST(WebServices, EnvironmentPointsEveryServiceAtALoopbackServerOnly)
{
    struct Case {
        QByteArray value;
        const char* lyricsBase;
    };
    // The first two cases are a variable that is unset and one that is empty. Blanks around the
    // address and a slash at its end are dropped, and a path is kept. 127.example.com only looks
    // like loopback: it is a name that could lead anywhere. The last case has no http scheme and
    // is ignored.
    const Case cases[] = {
        {QByteArray(), "https://lrclib.net"},
        {"", "https://lrclib.net"},
        {"http://127.0.0.1:8765", "http://127.0.0.1:8765/lyrics"},
        {" http://localhost:9000/ ", "http://localhost:9000/lyrics"},
        {"http://[::1]:9000", "http://[::1]:9000/lyrics"},
        {"http://127.0.0.1:8765/fixtures", "http://127.0.0.1:8765/fixtures/lyrics"},
        {"http://example.com:8765", "https://lrclib.net"},
        {"http://127.example.com", "https://lrclib.net"},
        {"http://192.168.1.2:80", "https://lrclib.net"},
        {"file:///tmp/fixtures", "https://lrclib.net"},
        {"127.0.0.1:8765", "https://lrclib.net"},
    };
    for (const Case& c : cases) {
        // Ends with each turn of the loop, so no case sees the value of the one before.
        ScopedEnv env(WebServices::kBaseVariable, c.value);
        EXPECT_EQ(WebServices::fromEnvironment().base(WebService::Lyrics).toString().toStdString(), c.lyricsBase)
            << c.value.toStdString();
    }
}

TEST(WebServices, FakeServerSeesTheServicePathAndQueryInOrder)
{
    Testing::FakeClock clock;
    Testing::FakeWebServer server(clock);
    Platform::QtWebClient client(clock);
    server.on("GET", "/lyrics/api/get", Testing::FakeWebServer::Reply::json(R"({"plainLyrics":"la"})"));

    // Set before fromEnvironment() is called and after the server has its port, which is part of
    // the address.
    ScopedEnv env(WebServices::kBaseVariable, server.baseUrl().toString().toUtf8());
    const WebServices services = WebServices::fromEnvironment();
    Platform::WebRequest request;
    // The empty album_name has to arrive as an item of its own, and the literal + and & inside the
    // values must not turn into a space or a separator.
    request.url = services.url(
        WebService::Lyrics, QStringLiteral("/api/get"),
        {{"track_name", "Señor (Live) + more"}, {"artist_name", "A&B"}, {"album_name", ""}, {"duration", "214"}});
    std::optional<Platform::WebResponse> answer;
    client.send(request, nullptr, [&](const Platform::WebResponse& response) { answer = response; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
    EXPECT_TRUE(answer->isOk());
    EXPECT_EQ(answer->body, R"({"plainLyrics":"la"})");

    ASSERT_EQ(server.requests().size(), 1);
    const auto& seen = server.requests().front();
    EXPECT_EQ(seen.path, "/lyrics/api/get");
    const QList<QPair<QString, QString>> items = {
        {"track_name", "Señor (Live) + more"}, {"artist_name", "A&B"}, {"album_name", ""}, {"duration", "214"}};
    EXPECT_EQ(seen.queryItems, items);
}
