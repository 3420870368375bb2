// The notch search view of the running app on a real X display, read as an assistive tool
// reads it: two Control taps open the notch in search mode, and typed questions are
// answered in the card under the field with the right header.

#include "AccessibleSession.h"
#include "AppRun.h"
#include "FakeWebServer.h"

#include <gtest/gtest.h>

#include <QDBusInterface>
#include <QTest>

namespace {

constexpr int kStartMs = 30000;
constexpr int kWaitMs = 10000;

const QString kShots = QStringLiteral(QUILLMERE_SHOTS_DIR);

TEST(NotchSearchEndToEnd, TypedQuestionsAreAnsweredInTheCardWithTheirHeader)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display";
    Testing::Atspi::registerTypes();
    Testing::AppHome home;
    ASSERT_TRUE(home.root.isValid());
    // Nothing leaves for the internet: every service is the fake server, which knows nothing.
    Testing::FakeWebServer server;
    ASSERT_TRUE(server.isListening());

    QProcessEnvironment env = home.environment();
    env.insert("QUILLMERE_WEB_BASE", server.baseUrl().toString());
    Testing::AccessibleSession session;
    QString why = session.startBus(env, "notch-search", kStartMs);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    why = session.startApp(QStringLiteral(QUILLMERE_APP_PATH), {}, kStartMs);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    Testing::Atspi& atspi = session.atspi();
    const Testing::AtspiRef* quillmere = &session.self();
    Testing::Child& app = session.app();
    auto shows = [&](const std::function<bool(const QString&)>& accept) {
        return QTest::qWaitFor([&] { return atspi.findWhere(*quillmere, accept).has_value(); }, kWaitMs);
    };
    auto named = [](const QString& wanted) { return [wanted](const QString& name) { return name == wanted; }; };

    ASSERT_TRUE(Testing::xdotool({"mousemove", "100", "700"}));
    ASSERT_TRUE(Testing::xdotool({"key", "--delay", "80", "Control_L", "Control_L"}));
    ASSERT_TRUE(shows(named("Search Google or type a URL"))) << atspi.dump(*quillmere).toStdString();
    Testing::shootScreen(kShots, "1-search");

    struct Question {
        const char* typed;
        const char* header;
        std::function<bool(const QString&)> answer;
    };
    const Question questions[] = {
        {"2+2", "Calculator", named("4")},
        {"5 km to mi", "Convert", [](const QString& name) { return name.startsWith("3.1") && name.endsWith("mi"); }},
    };
    for (const Question& q : questions) {
        SCOPED_TRACE(q.typed);
        // Clears the field key by key: a Control chord would count towards the hotkey.
        ASSERT_TRUE(Testing::xdotool({"key", "--repeat", "12", "--delay", "20", "BackSpace"}));
        ASSERT_TRUE(Testing::xdotool({"type", "--delay", "40", q.typed}));
        ASSERT_TRUE(Testing::xdotool({"key", "Return"}));
        EXPECT_TRUE(shows(named(q.header))) << atspi.dump(*quillmere).toStdString();
        EXPECT_TRUE(shows(q.answer)) << atspi.dump(*quillmere).toStdString();
        Testing::shootScreen(kShots, QString("2-") + q.header);
    }
    EXPECT_TRUE(app.running()) << app.output().constData();
}

} // namespace
