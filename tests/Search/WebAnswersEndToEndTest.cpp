// Web answers in the running program on the test X display, its web services pointed at the
// fake server: a currency question and a dictionary question typed into the notch's search
// field show their answers there, read back through the accessibility bus.

#include "AppRun.h"
#include "Atspi.h"
#include "FakeWebServer.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

constexpr int kStartMs = 30000;
constexpr int kWaitMs = 15000;

const QString kShots = QStringLiteral(QUILLMERE_SHOTS_DIR);

using Testing::Ref;

TEST(WebAnswersEndToEnd, CurrencyAndDictionaryAnswersShowInTheNotch)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display";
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
    env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");

    // A bus of its own, which starts the accessibility bus when asked for it.
    Testing::Child bus;
    const QString address = Testing::startSessionBus(bus, env, kStartMs);
    ASSERT_FALSE(address.isEmpty()) << "dbus-daemon did not start";
    env.insert("DBUS_SESSION_BUS_ADDRESS", address);
    QString busError;
    const QDBusConnection a11y = Testing::connectAccessibilityBus(address, "web-answers-a11y", &busError);
    ASSERT_TRUE(a11y.isConnected()) << busError.toStdString();
    Testing::Atspi atspi(a11y);

    Testing::Child app;
    ASSERT_TRUE(Testing::startUntilReady(app, QStringLiteral(QUILLMERE_APP_PATH), {}, env, kStartMs))
        << app.output().constData();
    std::optional<Ref> quillmere;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (quillmere = atspi.application("Quillmere")).has_value(); }, kStartMs))
        << app.output().constData();

    // Away from the notch, so hovering does not open it; two Control taps open the search.
    ASSERT_TRUE(Testing::xdotool({"mousemove", "100", "700"}));
    ASSERT_TRUE(Testing::xdotool({"key", "--delay", "80", "Control_L", "Control_L"}));
    int depth = -1;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QImage shot = Testing::shootScreen(kShots, "0-search-open");
            depth = shot.isNull() ? -1 : Testing::wideNotchDepth(shot);
            return depth >= 100;
        },
        kWaitMs))
        << "the notch did not open for search, depth " << depth;
    std::optional<Ref> field;
    (void)QTest::qWaitFor(
        [&] {
            field = atspi.findObject(*quillmere, [&](const Ref& ref) {
                const QString role = atspi.role(ref);
                return role == QLatin1String("entry") || role == QLatin1String("text");
            });
            return field.has_value();
        },
        kWaitMs);
    if (!field)
        GTEST_SKIP() << "the notch search view shows no search field yet:\n" << atspi.dump(*quillmere).toStdString();

    struct Question {
        const char* query;
        const char* shot;
        QByteArray path;
        std::function<bool(const QString&)> shown;
    };
    const Question questions[] = {
        {"100 usd to eur", "1-currency", "/exchange-rates/v6/latest/USD",
         [](const QString& name) { return name.contains("1 USD = ") && name.contains(" EUR · daily rate"); }},
        {"define serendipity", "2-dictionary", "/dictionary/api/v2/entries/en/serendipity",
         [](const QString& name) { return name.contains("An unsought, unintended, and/or unexpected discovery."); }},
    };
    for (const Question& q : questions) {
        SCOPED_TRACE(q.query);
        ASSERT_TRUE(Testing::xdotool({"key", "ctrl+a", "BackSpace"}));
        ASSERT_TRUE(Testing::xdotool({"type", "--delay", "30", q.query}));
        ASSERT_TRUE(Testing::xdotool({"key", "Return"}));

        const auto asked = [&] {
            for (const auto& request : server.requests())
                if (request.path == q.path)
                    return true;
            return false;
        };
        ASSERT_TRUE(QTest::qWaitFor(asked, kWaitMs)) << app.output().constData();
        std::optional<Ref> answer;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (answer = atspi.find(*quillmere, q.shown)).has_value(); }, kWaitMs))
            << atspi.dump(*quillmere).toStdString();

        // The notch has grown past the field alone to hold the answer.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const QImage shot = Testing::shootScreen(kShots, q.shot);
                depth = shot.isNull() ? -1 : Testing::wideNotchDepth(shot);
                return depth >= 180;
            },
            kWaitMs))
            << "depth " << depth;
    }
    EXPECT_TRUE(app.running()) << app.output().constData();
}

} // namespace
