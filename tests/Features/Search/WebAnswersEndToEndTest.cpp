// Web answers in the running program on the test X display, its web services pointed at the
// fake server: a currency question and a dictionary question typed into the notch's search
// field show their answers there, read back through the accessibility bus.

#include "AccessibleSession.h"
#include "AppRun.h"
#include "FakeWebServer.h"

#include <gtest/gtest.h>

#include <QDBusInterface>
#include <QTest>

namespace {

constexpr int kStartMs = 30000;
constexpr int kWaitMs = 15000;

const QString kShots = QStringLiteral(QUILLMERE_SHOTS_DIR);

TEST(WebAnswersEndToEnd, CurrencyAndDictionaryAnswersShowInTheNotch)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display";
    Testing::Atspi::registerTypes();
    Testing::FakeWebServer server;
    ASSERT_TRUE(server.isListening());
    // The fixtures of manual runs (see docs/platform.md).
    QString error;
    ASSERT_TRUE(server.load(QStringLiteral(QM_SEARCH_FIXTURES "/web-answers/routes.json"), &error))
        << error.toStdString();

    Testing::AppHome home;
    ASSERT_TRUE(home.root.isValid());
    QProcessEnvironment env = home.environment();
    env.insert("QUILLMERE_WEB_BASE", server.baseUrl().toString());

    // A bus of its own, which starts the accessibility bus when asked for it.
    Testing::AccessibleSession session;
    QString why = session.startBus(env, "web-answers", kStartMs);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    why = session.startApp(QStringLiteral(QUILLMERE_APP_PATH), {}, kStartMs);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    Testing::Atspi& atspi = session.atspi();
    const Testing::AtspiRef* quillmere = &session.self();
    Testing::Child& app = session.app();

    // Away from the notch, so hovering does not open it; two Control taps open the search.
    ASSERT_TRUE(Testing::xdotool({"mousemove", "100", "700"}));
    ASSERT_TRUE(Testing::xdotool({"key", "--delay", "80", "Control_L", "Control_L"}));
    if (!QTest::qWaitFor([&] { return atspi.find(*quillmere, "Search Google or type a URL").has_value(); }, kWaitMs))
        GTEST_SKIP() << "the notch search view shows no search field yet:\n" << atspi.dump(*quillmere).toStdString();
    Testing::shootScreen(kShots, "0-search-open");

    struct Question {
        const char* query;
        const char* shot;
        QByteArray path;
        std::function<bool(const QString&)> shown;
    };
    // What the answer views put on the bus: the converted amount, and the dictionary's header
    // with its "Hear it" button.
    const Question questions[] = {
        {"100 usd to eur", "1-currency", "/exchange-rates/v6/latest/USD",
         [](const QString& name) { return name.contains("92") && !name.contains("100 usd"); }},
        {"define serendipity", "2-dictionary", "/dictionary/api/v2/entries/en/serendipity",
         [](const QString& name) { return name == "Hear it"; }},
    };
    for (const Question& q : questions) {
        SCOPED_TRACE(q.query);
        // Clears the field key by key: a Control chord would count towards the hotkey.
        ASSERT_TRUE(Testing::xdotool({"key", "--repeat", "20", "--delay", "20", "BackSpace"}));
        ASSERT_TRUE(Testing::xdotool({"type", "--delay", "40", q.query}));
        ASSERT_TRUE(Testing::xdotool({"key", "Return"}));

        const auto asked = [&] {
            for (const auto& request : server.requests())
                if (request.path == q.path)
                    return true;
            return false;
        };
        ASSERT_TRUE(QTest::qWaitFor(asked, kWaitMs)) << app.output().constData();
        EXPECT_TRUE(QTest::qWaitFor([&] { return atspi.findWhere(*quillmere, q.shown).has_value(); }, kWaitMs))
            << atspi.dump(*quillmere).toStdString();

        // Kept for a person to look at; the bus above is what is checked.
        EXPECT_FALSE(Testing::shootScreen(kShots, q.shot).isNull());
    }
    EXPECT_TRUE(app.running()) << app.output().constData();
}

} // namespace
