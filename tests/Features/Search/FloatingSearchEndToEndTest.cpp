// The floating search panel on a real X display, against the running app with no notch
// shown: two Control taps open it centred on the pointer's screen, typing shows the fake
// server's suggestions and the destination row, Return hands the web search to the browser
// (a stand-in script) and the panel fades out. A click in another window fades it too and
// leaves the keyboard there; Escape hands the keyboard back to the window that had it.

#include "AppRun.h"
#include "AppSession.h"
#include "FakeWebServer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

constexpr int kStartMs = 30000;
constexpr int kWaitMs = 10000;

const QString kShots = QStringLiteral(QUILLMERE_SHOTS_DIR);

QString run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

/// The shown panel's window, or 0.
QString panelWindow()
{
    return run("xdotool", {"search", "--onlyvisible", "--name", "^Quick search$"}).section('\n', 0, 0);
}

QRect geometry(const QString& window)
{
    QRect r;
    for (const QString& line : run("xdotool", {"getwindowgeometry", "--shell", window}).split('\n')) {
        const QString value = line.section('=', 1);
        if (line.startsWith("X="))
            r.moveLeft(value.toInt());
        else if (line.startsWith("Y="))
            r.moveTop(value.toInt());
        else if (line.startsWith("WIDTH="))
            r.setWidth(value.toInt());
        else if (line.startsWith("HEIGHT="))
            r.setHeight(value.toInt());
    }
    return r;
}

/// How many rows of the panel's card, down its middle, are lit above the black desktop.
int cardRows(const QImage& shot, const QRect& panel)
{
    int rows = 0;
    const int x = panel.center().x();
    for (int y = panel.top(); y <= panel.bottom() && y < shot.height(); ++y) {
        const QColor c = shot.pixelColor(x, y);
        rows += c.red() > 20 && c.red() < 90 && qAbs(c.red() - c.blue()) < 16 ? 1 : 0;
    }
    return rows;
}

/// The window _NET_ACTIVE_WINDOW names, as a decimal id like xdotool search prints.
QString activeWindow()
{
    return run("xdotool", {"getactivewindow"});
}

/// The client window that has the keyboard focus.
QString focusedWindow()
{
    return run("xdotool", {"getwindowfocus"});
}

TEST(FloatingSearchEndToEnd, HotkeyOpensThePanelSuggestionsShowAndReturnOpensTheBrowser)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display";
    Testing::AppHome home;
    ASSERT_TRUE(home.root.isValid());
    // No notch anywhere: quick search then shows its floating panel.
    ASSERT_TRUE(Testing::writeFile(home.path() + "/.config/quillmere/defaults.json", "{\"notchHidden\": true}"));
    // The browser: a script that writes down what it was given.
    const QString opened = home.path() + "/opened.txt";
    const QString browser = home.path() + "/bin/xdg-open";
    ASSERT_TRUE(Testing::writeFile(browser, QByteArray("#!/bin/sh\necho \"$1\" >> '") + opened.toUtf8() + "'\n"));
    QFile::setPermissions(browser, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    Testing::FakeWebServer server;
    ASSERT_TRUE(server.isListening());
    server.on("GET", "/suggestions/complete/search",
              Testing::FakeWebServer::Reply::json(R"(["wea",["weather","weather radar","wealth"]])"));

    Testing::AppSession session;
    QString why = session.startBus(home.environment(), kStartMs);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    QProcessEnvironment& env = session.env();
    env.insert("QUILLMERE_WEB_BASE", server.baseUrl().toString());
    env.insert("PATH", home.path() + "/bin:" + env.value("PATH"));
    env.insert("BROWSER", browser);
    why = session.startApp(QStringLiteral(QUILLMERE_APP_PATH), {}, kStartMs);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    Testing::Child& app = session.app();

    ASSERT_TRUE(Testing::xdotool({"mousemove", "300", "700"}));
    ASSERT_TRUE(Testing::xdotool({"key", "--delay", "80", "Control_L", "Control_L"}));
    QString window;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(window = panelWindow()).isEmpty(); }, kWaitMs))
        << "no panel\n"
        << app.output().constData();

    // Centred across the screen, its top 0.28 of the screen's height down.
    QImage shot = Testing::shootScreen(kShots, "1-open");
    QRect panel;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return (panel = geometry(window)).topLeft() == QPoint((shot.width() - 640) / 2, int(shot.height() * 0.28));
        },
        kWaitMs))
        << "at " << panel.x() << "," << panel.y() << " on " << shot.width() << "x" << shot.height();
    EXPECT_EQ(panel.size(), QSize(640, 320));
    int fieldOnly = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            fieldOnly = cardRows(Testing::shootScreen(kShots, "1-open"), panel);
            return fieldOnly >= 50 && fieldOnly <= 62;
        },
        kWaitMs))
        << "the field row alone is " << fieldOnly << " rows";

    // Typing asks the fake server; the suggestions and the destination row grow the card.
    ASSERT_TRUE(Testing::xdotool({"type", "--delay", "60", "wea"}));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return cardRows(Testing::shootScreen(kShots, "2-suggestions"), panel) > fieldOnly + 4 * 30; }, kWaitMs))
        << "no suggestions\n"
        << app.output().constData();

    // Return opens the web search for the typed text in the browser, and the panel fades.
    ASSERT_TRUE(Testing::xdotool({"key", "Return"}));
    QString url;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QFile f(opened);
            url = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
            return !url.isEmpty();
        },
        kWaitMs))
        << app.output().constData();
    EXPECT_TRUE(url.startsWith(server.baseUrl().toString())) << url.toStdString();
    EXPECT_TRUE(url.contains("q=wea")) << url.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return panelWindow().isEmpty(); }, kWaitMs));
    Testing::shootScreen(kShots, "3-closed");

    // Shown again it starts empty; Escape fades it, and so do two more Control taps.
    for (const char* closeWith : {"Escape", "hotkey"}) {
        SCOPED_TRACE(closeWith);
        ASSERT_TRUE(Testing::xdotool({"key", "--delay", "80", "Control_L", "Control_L"}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panelWindow().isEmpty(); }, kWaitMs));
        int rows = 0;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                rows = cardRows(Testing::shootScreen(kShots, "4-again"), panel);
                return rows >= 50 && rows <= 62;
            },
            kWaitMs))
            << rows << " rows";
        if (QString(closeWith) == "Escape")
            ASSERT_TRUE(Testing::xdotool({"key", "Escape"}));
        else
            ASSERT_TRUE(Testing::xdotool({"key", "--delay", "80", "Control_R", "Control_R"}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return panelWindow().isEmpty(); }, kWaitMs));
    }
    QFile f(opened);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().count('\n'), 1) << "the browser was given more than the one search";
    EXPECT_TRUE(app.running()) << app.output().constData();
}

TEST(FloatingSearchEndToEnd, AClickElsewhereFadesThePanelAndEscapeHandsTheKeyboardBack)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display";
    Testing::AppHome home;
    ASSERT_TRUE(home.root.isValid());
    ASSERT_TRUE(Testing::writeFile(home.path() + "/.config/quillmere/defaults.json", "{\"notchHidden\": true}"));
    Testing::FakeWebServer server;
    ASSERT_TRUE(server.isListening());
    server.on("GET", "/suggestions/complete/search",
              Testing::FakeWebServer::Reply::json(R"(["wea",["weather","weather radar","wealth"]])"));

    // Two plain windows of the test's own, away from where the panel shows.
    QProcessEnvironment plain = QProcessEnvironment::systemEnvironment();
    Testing::Child first, second;
    first.start("xmessage", {"-title", "Focus first", "-geometry", "360x120+60+60", "first window"}, plain);
    second.start("xmessage", {"-title", "Focus second", "-geometry", "360x120+1460+60", "second window"}, plain);
    auto find = [](const char* title) {
        return run("xdotool", {"search", "--onlyvisible", "--name", QString("^%1$").arg(title)}).section('\n', 0, 0);
    };
    QString a, b;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(a = find("Focus first")).isEmpty(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(b = find("Focus second")).isEmpty(); }, kWaitMs));

    Testing::AppSession session;
    QString why = session.startBus(home.environment(), kStartMs);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    session.env().insert("QUILLMERE_WEB_BASE", server.baseUrl().toString());
    why = session.startApp(QStringLiteral(QUILLMERE_APP_PATH), {}, kStartMs);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    Testing::Child& app = session.app();

    // The first window has the keyboard.
    ASSERT_TRUE(Testing::xdotool({"windowactivate", "--sync", a}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return activeWindow() == a && focusedWindow() == a; }, kWaitMs))
        << "active " << activeWindow().toStdString() << ", focus " << focusedWindow().toStdString();

    auto openAndType = [&](const char* shot) {
        ASSERT_TRUE(Testing::xdotool({"mousemove", "960", "700"}));
        ASSERT_TRUE(Testing::xdotool({"key", "--delay", "80", "Control_L", "Control_L"}));
        QString window;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !(window = panelWindow()).isEmpty(); }, kWaitMs))
            << "no panel\n"
            << app.output().constData();
        ASSERT_TRUE(QTest::qWaitFor([&] { return activeWindow() == window || focusedWindow() == window; }, kWaitMs))
            << "the panel has no keyboard";
        ASSERT_TRUE(Testing::xdotool({"type", "--delay", "60", "wea"}));
        const QRect panel = geometry(window);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return cardRows(Testing::shootScreen(kShots, shot), panel) > 62 + 2 * 30; }, kWaitMs))
            << "no suggestions\n"
            << app.output().constData();
    };

    // Escape: the panel fades and the keyboard goes back to the first window.
    openAndType("5-typed");
    ASSERT_TRUE(Testing::xdotool({"key", "Escape"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return panelWindow().isEmpty(); }, kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return activeWindow() == a && focusedWindow() == a; }, kWaitMs))
        << "active " << activeWindow().toStdString() << ", focus " << focusedWindow().toStdString();

    // A click in the second window: the panel fades and the keyboard stays where it was put.
    openAndType("6-typed-again");
    const QRect other = geometry(b);
    ASSERT_TRUE(Testing::xdotool(
        {"mousemove", QString::number(other.x() + 30), QString::number(other.y() + 20), "click", "1"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return panelWindow().isEmpty(); }, kWaitMs)) << "the panel stayed";
    const QImage gone = Testing::shootScreen(kShots, "7-clicked-elsewhere");
    EXPECT_LT(cardRows(gone, QRect((gone.width() - 640) / 2, int(gone.height() * 0.28), 640, 320)), 10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return activeWindow() == b && focusedWindow() == b; }, kWaitMs))
        << "active " << activeWindow().toStdString() << ", focus " << focusedWindow().toStdString();
    EXPECT_TRUE(first.running() && second.running());
    EXPECT_TRUE(app.running()) << app.output().constData();
}

} // namespace
