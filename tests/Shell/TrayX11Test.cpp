#include "ShellFixtures.h"

#include "Platform/WindowManager.h"
#include "Shell/AppDelegate.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QSystemTrayIcon>
#include <QTest>

namespace {

bool haveDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") && QGuiApplication::platformName() == "xcb";
}

TEST(WindowManagerX11, TrustFollowsTheRunningWindowManager)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no X display";
    Platform::X11WindowManager x11;
    EXPECT_TRUE(x11.isTrusted()) << "the test session runs openbox";

    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":9999");
    EXPECT_FALSE(x11.isTrusted());
    qunsetenv("DISPLAY");
    EXPECT_FALSE(x11.isTrusted());
    qputenv("DISPLAY", display);
}

// The status menu, opened from the icon in a real tray, photographed from the screen.
TEST(StatusItemX11, MenuOpensFromTheTray)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no X display";
    QProcess trayer;
    trayer.start("trayer",
                 {"--edge", "bottom", "--align", "right", "--widthtype", "pixel", "--width", "120", "--height", "32",
                  "--SetDockType", "true", "--transparent", "false"});
    ASSERT_TRUE(trayer.waitForStarted(10000));
    const auto stopTrayer = qScopeGuard([&] {
        trayer.kill();
        trayer.waitForFinished(5000);
    });
    ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 20000));

    Testing::ShellParts parts;
    const auto made = parts.delegate();
    AppDelegate& delegate = *made;
    delegate.setupStatusItem();
    QSystemTrayIcon* icon = delegate.statusItem();
    ASSERT_TRUE(QTest::qWaitFor([&] { return icon->geometry().isValid() && !icon->geometry().isEmpty(); }, 20000));

    QMenu* menu = delegate.menu();
    // While the tray settles the window manager may close a fresh popup; open it again then.
    const auto open = [&] {
        if (!menu->isVisible())
            menu->popup(icon->geometry().topLeft());
        return menu->isVisible() && menu->windowHandle() && menu->windowHandle()->isExposed();
    };
    ASSERT_TRUE(QTest::qWaitFor(open, 20000));
    EXPECT_EQ(delegate.hideItem()->text(), "Hide Notch");
    QStringList titles;
    for (const QAction* action : menu->actions())
        titles << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(titles,
              (QStringList{"Open Notch", "Quick Search (Ctrl Ctrl)", "Hide Notch", "-", "Settings…", "Ask by Voice",
                           "Playground…", "Send Feedback…", "Check for Updates…", "-", "Quit Quillmere"}));

    // Photograph the screen until the menu has been painted.
    const QRect area = menu->geometry();
    ASSERT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(area)) << "the menu lies on the screen";
    QImage shot;
    const auto painted = [&] {
        if (!open())
            return false;
        shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        QSet<QRgb> colours;
        for (int y = area.top(); y <= area.bottom(); y += 2) {
            for (int x = area.left(); x <= area.right(); x += 2)
                colours.insert(shot.pixel(x, y));
        }
        return colours.size() > 8;
    };
    EXPECT_TRUE(QTest::qWaitFor(painted, 10000)) << "text drawn on the menu, not an empty box";
    shot.copy(area).save(QCoreApplication::applicationDirPath() + "/status-menu.png");
    EXPECT_GT(area.height(), 9 * menu->fontMetrics().height()) << "nine rows and two separators";

    // The capsule symbol is drawn in white inside the tray.
    const QImage item = shot.copy(icon->geometry());
    item.save(QCoreApplication::applicationDirPath() + "/status-item.png");
    int white = 0;
    for (int y = 0; y < item.height(); ++y) {
        for (int x = 0; x < item.width(); ++x)
            white += qGray(item.pixel(x, y)) > 230 ? 1 : 0;
    }
    EXPECT_GT(white, 20);
    menu->hide();
}

} // namespace
