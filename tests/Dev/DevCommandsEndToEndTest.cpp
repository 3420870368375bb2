// The running program driven by its URL commands: the notch-area check and the marketing
// shots write their pictures and report into the output folder, with the catalogue served
// by the fake web server.
#include "AppRun.h"
#include "AppSession.h"
#include "FakeWebServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

namespace {

constexpr int kStartMs = 30000;
constexpr int kRunMs = 60000;

QString openUrl(const QProcessEnvironment& env, const QString& url)
{
    QProcess call;
    call.setProcessEnvironment(env);
    // The check answers once it is done, which on a busy machine takes a while.
    call.start("gdbus",
               {"call", "--session", "--timeout", "120", "--dest", "org.quillmere.Quillmere", "--object-path",
                "/org/quillmere/Quillmere", "--method", "org.quillmere.Quillmere.OpenURL", url});
    if (!QTest::qWaitFor([&] { return call.state() == QProcess::NotRunning; }, kRunMs))
        return "<no answer>";
    return QString::fromUtf8(call.readAllStandardOutput() + call.readAllStandardError()).trimmed();
}

TEST(DevCommandsEndToEnd, NotchCheckAndShotsWriteIntoTheOutputFolder)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        GTEST_SKIP() << "needs an X display and a runtime folder";
    Testing::AppHome home;
    Testing::FakeWebServer catalogue;
    Testing::AppSession session;
    QString why = session.startBus(home.environment(), kStartMs);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    session.env().insert("QUILLMERE_WEB_BASE", catalogue.baseUrl().toString());
    why = session.startApp(QStringLiteral(QUILLMERE_APP_PATH), {}, kStartMs);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    const QProcessEnvironment& env = session.env();
    Testing::Child& app = session.app();

    const QString out = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/quillmere";
    const QString check = out + QString("/check-%1").arg(QCoreApplication::applicationPid());
    const QString shots = out + QString("/shots-%1").arg(QCoreApplication::applicationPid());

    EXPECT_EQ(openUrl(env, "quillmere://notchcheck?dir=" + check), "()");
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.output().contains("Notch-area check: "); }, kRunMs))
        << app.output().constData();
    QFile report(check + "/report.txt");
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(report.readAll()).split('\n');
    EXPECT_EQ(lines.size(), 33);
    EXPECT_TRUE(lines.value(0).startsWith("Notch ")) << lines.value(0).toStdString();
    EXPECT_FALSE(lines.join('\n').contains("NO PROBES"));
    EXPECT_EQ(QDir(check).entryList({"*.png"}).size(), 30);

    EXPECT_EQ(openUrl(env, "quillmere://shots?dir=" + shots), "()");
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.output().contains("Marketing shots: "); }, kRunMs))
        << app.output().constData();
    EXPECT_TRUE(app.output().contains(("Marketing shots: 21 written to " + shots + ", 0 failed").toUtf8()))
        << app.output().constData();
    EXPECT_EQ(QDir(shots).entryList({"*.png"}).size(), 21);
    // The catalogue was asked once, locally; it had no answer, so the generated cover shows.
    ASSERT_FALSE(catalogue.requests().isEmpty());
    EXPECT_EQ(catalogue.requests().at(0).path, "/artwork/search");

    // Outside the output folder nothing is written.
    const QString outside = home.path() + "/outside";
    EXPECT_EQ(openUrl(env, "quillmere://notchcheck?dir=" + outside), "()");
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.output().contains("Cannot write to"); }, 10000));
    EXPECT_FALSE(QFileInfo::exists(outside));

    QDir(check).removeRecursively();
    QDir(shots).removeRecursively();
}

} // namespace
