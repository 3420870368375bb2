/*
 * Pins the exact wording of the settings window's text helpers by passing fixed values and
 * comparing whole strings. The page-list test runs a table of before and after lists through one
 * call. The last test treats the example command as a program: it runs it in bash against a local
 * TCP server, then parses the request that arrived. The tests share no state.
 */
#include "Settings/SettingsText.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

TEST(SettingsText, SliderLabelsTruncateToWholeNumbers)
{
    EXPECT_EQ(SettingsText::hoverLabel(0.25), "250 ms");
    EXPECT_EQ(SettingsText::hoverLabel(0.6), "600 ms");
    // 0.0999 s is 99.9 ms, so rounding would show 100 ms; the fraction is cut off instead. In the
    // same way 7.9 below gives 7 pt, not 8.
    EXPECT_EQ(SettingsText::hoverLabel(0.0999), "99 ms");
    EXPECT_EQ(SettingsText::hoverLabel(0), "0 ms");
    EXPECT_EQ(SettingsText::gapLabel(24), "24 pt");
    EXPECT_EQ(SettingsText::gapLabel(7.9), "7 pt");
}

TEST(SettingsText, PageSwitches)
{
    struct Case {
        QStringList before;
        const char* page;
        bool on;
        QStringList after;
    };
    const Case cases[] = {
        // Turning on rebuilds the list in case order.
        {{"stats", "music"}, "timers", true, {"music", "timers", "stats"}},
        {{"mirror", "agents", "music"}, "agents", true, {"music", "agents", "mirror"}},
        // Turning off keeps the others' order.
        {{"stats", "music", "timers"}, "music", false, {"stats", "timers"}},
        // The last page stays.
        {{"files"}, "files", false, {"files"}},
        // Every copy of the page goes.
        {{"music", "files", "music"}, "music", false, {"files"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(SettingsText::pagesAfter(c.before, c.page, c.on), c.after);
    }
}

TEST(SettingsText, CaptionsOfUpdatesAndTheServer)
{
    // The status is passed without a full stop; the caption puts it last and closes the sentence
    // itself.
    EXPECT_EQ(SettingsText::updatesCaption(true, "Not checked yet"),
              "Quillmere checks once a day and installs new versions in the background; they take effect the next "
              "time it starts. Not checked yet.");
    EXPECT_EQ(SettingsText::updatesCaption(false, "Last checked 2 hours ago"),
              "You'll be asked before anything is downloaded. Use Check now, or Check for Updates… in the menu-bar "
              "pill. Last checked 2 hours ago.");
    // Never a thousands separator.
    EXPECT_EQ(SettingsText::serverCaption(47821), "Server: http://127.0.0.1:47821 · token in ~/.quillmere/token");
}

// The example command, run by a shell in a folder whose name holds blanks, quotes, a backslash
// and a command substitution, posts that folder as the cwd, unchanged, and runs nothing else.
TEST(SettingsText, TheExampleCommandCarriesAnyFolderNameSafely)
{
    if (QStandardPaths::findExecutable("curl").isEmpty() || QStandardPaths::findExecutable("jq").isEmpty())
        GTEST_SKIP() << "curl or jq is not installed";
    QTemporaryDir home;
    QDir(home.path()).mkpath(".quillmere");
    QFile token(home.filePath(".quillmere/token"));
    ASSERT_TRUE(token.open(QIODevice::WriteOnly));
    token.write("secret-token");
    token.close();
    const QString folder = home.filePath(QStringLiteral("it's a \"dir\" \\ $(touch pwned) `x`"));
    ASSERT_TRUE(QDir().mkpath(folder));

    QTcpServer server;
    // Port 0 lets the system pick a free port, so parallel runs can't collide; serverPort() hands
    // the chosen one to the command below.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QByteArray request;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, [&request, socket] {
            // A request can arrive in several pieces, so the bytes are collected and the checks
            // below start over on the whole buffer each time.
            request += socket->readAll();
            const qsizetype end = request.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // 16 is the length of "Content-Length: ", so mid() starts at the digits and the split
            // drops the rest of the head.
            const qsizetype length = request.mid(request.indexOf("Content-Length: ") + 16).split('\r').first().toInt();
            // The 4 stands for the \r\n\r\n that ends the head. Answering before the body is
            // complete could let curl finish early and leave the JSON cut short.
            if (request.size() - end - 4 >= length)
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        });
    });

    QProcess shell;
    shell.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    // bash keeps an inherited PWD when it names the current folder. Without it the shell could
    // report a path with symbolic links resolved, which would differ from folder where the
    // temporary directory sits behind a link.
    env.insert("PWD", folder);
    shell.setProcessEnvironment(env);
    shell.start("bash", {"-c", SettingsText::exampleCommand(server.serverPort())});
    // qWaitFor keeps the event loop turning, and the server answers from that same loop.
    // QProcess::waitForFinished would block it, and curl would wait in vain for a reply.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();

    const qsizetype end = request.indexOf("\r\n\r\n");
    ASSERT_GE(end, 0);
    const QByteArray head = request.left(end);
    EXPECT_TRUE(head.startsWith("POST /event ")) << head.toStdString();
    EXPECT_TRUE(head.contains("X-Quillmere-Token: secret-token"));
    EXPECT_TRUE(head.contains("X-Quillmere-Agent: ChatGPT"));
    const QJsonObject body = QJsonDocument::fromJson(request.mid(end + 4)).object();
    EXPECT_EQ(body.value("session_id").toString(), "my-agent");
    EXPECT_EQ(body.value("hook_event_name").toString(), "Notification");
    EXPECT_EQ(body.value("message").toString(), "Needs your attention");
    EXPECT_EQ(body.value("cwd").toString(), folder);
    // A substitution that ran would have created pwned in the shell's working folder, which is
    // this one.
    EXPECT_FALSE(QFile::exists(folder + "/pwned"));
    // Five lines; the first four end in a space and a backslash.
    const QStringList lines = SettingsText::exampleCommand(47821).split('\n');
    ASSERT_EQ(lines.size(), 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(lines[i].endsWith(" \\")) << i;
    EXPECT_EQ(lines[4], "  http://127.0.0.1:47821/event");
}
