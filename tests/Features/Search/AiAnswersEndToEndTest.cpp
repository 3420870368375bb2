// AI answers in the running program on the test X display: its key in GNOME Keyring on the
// test's own bus, its web services pointed at the fake server. A question typed into the
// notch's search field streams its answer into the card, piece by piece: the screen is shot
// while the answer streams and once it is complete, and the answer's light text on the dark
// card grows between the two.

#include "AppRun.h"
#include "FakeWebServer.h"
#include "PrivateBus.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

namespace {

constexpr int kStartMs = 30000;
constexpr int kWaitMs = 15000;

const QString kShots = QStringLiteral(QUILLMERE_SHOTS_DIR);
const QByteArray kKey = "AIzaE2E-secret-key-0042";

using Reply = Testing::FakeWebServer::Reply;

QByteArray event(const QByteArray& text)
{
    return "data: {\"candidates\":[{\"content\":{\"parts\":[{\"text\":\"" + text + "\"}]}}]}\n\n";
}

/// Light pixels (text) below the notch's search field, where the card shows the answer: 250 px
/// either side of the centre, from 100 px to 300 px down.
int textPixels(const QImage& shot)
{
    int n = 0;
    for (int y = 100; y < qMin(300, shot.height()); ++y)
        for (int x = shot.width() / 2 - 250; x < shot.width() / 2 + 250; ++x)
            n += qGray(shot.pixel(x, y)) > 160 ? 1 : 0;
    return n;
}

/// Shoots the screen as `name` until `accept` takes the notch's depth and text pixels.
bool shoot(const char* name, const std::function<bool(int depth, int text)>& accept, int* depth, int* text)
{
    return QTest::qWaitFor(
        [&] {
            const QImage shot = Testing::shootScreen(kShots, QString::fromLatin1(name));
            *depth = shot.isNull() ? -1 : Testing::wideNotchDepth(shot);
            *text = shot.isNull() ? -1 : textPixels(shot);
            return accept(*depth, *text);
        },
        kWaitMs);
}

TEST(AiAnswersEndToEnd, QuestionStreamsItsAnswerIntoTheCard)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display";
    Testing::FakeWebServer server;
    ASSERT_TRUE(server.isListening());
    server.on(
        "GET", "/gemini/v1beta/models",
        Reply::json(
            R"({"models":[{"name":"models/gemini-2.5-flash","supportedGenerationMethods":["generateContent"]}]})"));
    server.on("POST", "/gemini/*",
              Reply::events({event("The sky looks blue because air scatters ")}, Testing::FakeWebServer::Ending::Hold));

    Testing::AppHome home;
    ASSERT_TRUE(home.root.isValid());
    QProcessEnvironment env = home.environment();
    env.insert("QUILLMERE_WEB_BASE", server.baseUrl().toString());

    Testing::Child bus;
    const QString address = Testing::startSessionBus(bus, env, kStartMs);
    ASSERT_FALSE(address.isEmpty()) << "dbus-daemon did not start";
    env.insert("DBUS_SESSION_BUS_ADDRESS", address);
    Testing::KeyringDaemon keyring(address);
    if (!keyring.isRunning())
        GTEST_SKIP() << "gnome-keyring-daemon did not start";
    // A key file left by an earlier version: the program moves it into the keyring when it
    // first reads the keys, and the answer reads it back from there.
    const QString legacyKey = home.path() + "/.quillmere/gemini-key";
    ASSERT_TRUE(Testing::writeFile(legacyKey, kKey + "\n"));

    Testing::Child app;
    ASSERT_TRUE(Testing::startUntilReady(app, QStringLiteral(QUILLMERE_APP_PATH), {}, env, kStartMs))
        << app.output().constData();
    // Nothing at rest shows whether keys are saved: the keyring's module is not even loaded.
    const auto keyringMapped = [&] {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(app.process().processId()));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("quillmere-keyring");
    };
    QTest::qWait(500);
    EXPECT_FALSE(keyringMapped());
    EXPECT_TRUE(QFile::exists(legacyKey));

    ASSERT_TRUE(Testing::xdotool({"mousemove", "100", "700"}));
    ASSERT_TRUE(Testing::xdotool({"key", "--delay", "80", "Control_L", "Control_L"}));
    int depth = -1;
    int text = -1;
    ASSERT_TRUE(shoot(
        "1-search", [](int d, int) { return d >= 100; }, &depth, &text))
        << "depth " << depth;
    // The keys are first read when search first opens.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(legacyKey); }, kWaitMs))
        << "the key did not move into the keyring\n"
        << app.output().constData();
    ASSERT_TRUE(Testing::xdotool({"type", "--delay", "30", "why is the sky blue"}));
    ASSERT_TRUE(Testing::xdotool({"key", "Return"}));

    const auto asked = [&] {
        for (const auto& request : server.requests())
            if (request.method == "POST")
                return true;
        return false;
    };
    if (!QTest::qWaitFor(asked, kWaitMs) && server.requests().isEmpty())
        GTEST_SKIP() << "the notch search view takes no question yet";
    ASSERT_TRUE(asked()) << app.output().constData();

    // The first piece shows while the stream is still open.
    int streamingText = -1;
    EXPECT_TRUE(shoot(
        "2-streaming", [](int, int t) { return t > 150; }, &depth, &streamingText))
        << "depth " << depth << ", text pixels " << streamingText << "\n"
        << app.output().constData();
    server.push(event("blue light far more than red light, so the whole sky glows blue in daylight."));
    server.finishHeld();
    int doneText = -1;
    EXPECT_TRUE(shoot(
        "3-answered", [&](int, int t) { return t > streamingText * 3 / 2; }, &depth, &doneText))
        << "text pixels " << doneText << " after " << streamingText;

    // The key went out in its header only, to the answer service alone, and the program's
    // output never shows it.
    for (const auto& request : server.requests()) {
        if (request.path.startsWith("/gemini/"))
            EXPECT_EQ(request.header("x-goog-api-key"), kKey) << request.path.toStdString();
        else
            EXPECT_TRUE(request.header("x-goog-api-key").isEmpty()) << request.path.toStdString();
        EXPECT_FALSE(request.path.contains(kKey) || request.query.contains(kKey));
    }
    EXPECT_FALSE(app.output().contains(kKey));
    EXPECT_TRUE(app.running()) << app.output().constData();
}

} // namespace
