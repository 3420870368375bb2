/*
 * Runs the built program as a child process and judges it by the pixels it puts on the screen. The
 * test fills a screenshot folder with plain pictures, each in a colour of its own, and grabs the
 * top of the screen until the newest one's colour appears. The child gets a private bus and a
 * temporary home, both set in its environment before it starts. Without an X display or a bus
 * daemon the test is skipped.
 */
#include "ItemTree.h"
#include "PrivateBus.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool haveDisplay()
{
    // The test's own process has to run on xcb as well, because the screen is grabbed through its
    // QScreen.
    return !qEnvironmentVariableIsEmpty("DISPLAY") && QGuiApplication::platformName() == QLatin1String("xcb");
}

int count(const QImage& image, const QColor& colour, int tolerance = 30)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Each channel may differ by the tolerance. With 30, the colour (230, 20, 230) takes
            // red from 200 up and green up to 50, which keeps the three test colours apart.
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance
                    && std::abs(c.blue() - colour.blue()) <= tolerance
                ? 1
                : 0;
        }
    return n;
}

void writePicture(const QString& path, const QColor& colour, const QDateTime& modified = {})
{
    QImage picture(QSize(300, 200), QImage::Format_RGB32);
    picture.fill(colour);
    // Written aside and moved in, as screenshot tools save.
    const QString part = QFileInfo(path).dir().filePath(QStringLiteral(".part-") + QFileInfo(path).fileName());
    ASSERT_TRUE(picture.save(part, "PNG"));
    if (modified.isValid()) {
        QFile file(part);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The time is set before the rename, so the file already carries its old date when it
        // appears under its final name.
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(QFile::rename(part, path));
}

// The program itself, in a home of its own and on a bus of its own, on the test's X server: a
// picture saved into its screenshot folder shows in the notch.
TEST(CaptureApp, APictureSavedIntoTheScreenshotFolderShowsInTheNotch)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no X display";
    Testing::PrivateBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << "no dbus-daemon";
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("Pictures/Screenshots"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QColor before(20, 200, 60), old(20, 220, 220), fresh(230, 20, 230);
    writePicture(folder + QStringLiteral("/before.png"), before);

    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    // Without these variables the XDG defaults under the new HOME apply, so the real user's
    // folders stay out of the test.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus.address());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral(QUILLMERE_BINARY), {});
    ASSERT_TRUE(app.waitForStarted(10000));
    // Runs on every return from here on, a failed ASSERT included: ten seconds to end when asked,
    // then a kill.
    const auto stop = qScopeGuard([&] {
        app.terminate();
        if (!app.waitForFinished(10000)) {
            app.kill();
            app.waitForFinished(5000);
        }
    });
    QString output;
    const auto ready = [&] {
        // Each read hands over only what is new, so the output is gathered in case the ready line
        // arrives in pieces.
        output += QString::fromUtf8(app.readAll());
        return output.contains(QStringLiteral("Quillmere ready"));
    };
    ASSERT_TRUE(QTest::qWaitFor(ready, 60000)) << output.toStdString();

    // An older capture moved in, then a new one.
    writePicture(folder + QStringLiteral("/old.png"), old, QDateTime::currentDateTime().addSecs(-120));
    writePicture(folder + QStringLiteral("/Screenshot from today.png"), fresh);

    QScreen* screen = QGuiApplication::primaryScreen();
    // A strip 800 pixels wide around the middle of the top edge. On a screen 1920 wide the centre
    // is 959, so it starts at 559.
    const QRect top(screen->geometry().center().x() - 400, 0, 800, 120);
    QImage shot;
    bool sawOther = false;
    const auto shows = [&] {
        shot = screen->grabWindow(0, top.x(), top.y(), top.width(), top.height()).toImage();
        // Remembers a wrong colour from an earlier grab, even if it is gone by the time the new
        // picture shows.
        sawOther = sawOther || count(shot, old) > 40 || count(shot, before) > 40;
        return count(shot, fresh) > 300;
    };
    const bool shown = QTest::qWaitFor(shows, 20000);
    shot.save(Testing::shotPath(QStringLiteral("alerts"), QStringLiteral("capture-toast")));
    EXPECT_TRUE(shown) << "the new picture's thumbnail in the notch";
    EXPECT_FALSE(sawOther) << "no toast for the picture from before the start, nor for the old one";
    // A 36 × 24 thumbnail, not the whole picture.
    EXPECT_LT(count(shot, fresh), 36 * 24 + 50);
    ASSERT_EQ(app.state(), QProcess::Running) << output.toStdString();
}

} // namespace
