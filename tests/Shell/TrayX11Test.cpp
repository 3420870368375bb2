#include "ShellFixtures.h"

#include "Platform/SystemStatusItem.h"
#include "Platform/WindowManager.h"
#include "Shell/AppDelegate.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

#include <functional>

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

// The status menu, opened by a click on the icon in a real tray, photographed from the screen.
TEST(StatusItemX11, MenuOpensFromTheTray)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no X display";
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "no xdotool";
    QProcess trayer;
    trayer.start("trayer",
                 {"--edge", "bottom", "--align", "right", "--widthtype", "pixel", "--width", "120", "--height", "32",
                  "--SetDockType", "true", "--transparent", "false"});
    ASSERT_TRUE(trayer.waitForStarted(10000));
    const auto stopTrayer = qScopeGuard([&] {
        trayer.kill();
        trayer.waitForFinished(5000);
    });

    Testing::ShellParts parts;
    const auto made = parts.delegate();
    AppDelegate& delegate = *made;
    delegate.setupStatusItem();
    auto* item = qobject_cast<Platform::SystemStatusItem*>(delegate.statusItem());
    ASSERT_NE(item, nullptr);
    // The tray may start after the item: it is docked once the tray announces itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->isAvailable() && !item->geometry().isEmpty(); }, 20000));
    // A real click on the icon, as a person makes it. While the tray settles it may still
    // move the icon, and the window manager may take a fresh popup's focus: click again then.
    QRect icon;
    const auto opened = [&] {
        icon = item->geometry();
        const QPoint centre = icon.center();
        QProcess::execute("xdotool",
                          {"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
        return QTest::qWaitFor([&] { return item->popup().isOpen() && item->popup().window()->isExposed(); }, 2000);
    };
    ASSERT_TRUE(QTest::qWaitFor(opened, 20000));
    ASSERT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(icon)) << "docked in the tray on the screen";
    QQuickView* menu = item->popup().window();

    // The rows' titles as drawn.
    QStringList titles;
    const std::function<void(QQuickItem*)> walk = [&](QQuickItem* node) {
        if (node->objectName().startsWith("statusMenuRow_")) {
            const QVariantMap row = node->property("modelData").toMap();
            titles << (row.value("separator").toBool() ? "-" : row.value("title").toString());
        }
        for (QQuickItem* child : node->childItems())
            walk(child);
    };
    walk(menu->rootObject());
    EXPECT_EQ(titles,
              (QStringList{"Open Notch", "Quick Search (Ctrl Ctrl)", "Hide Notch", "-", "Settings…", "Ask by Voice",
                           "Playground…", "Send Feedback…", "Check for Updates…", "-", "Quit Quillmere"}));

    // Photograph the screen until the menu has been painted.
    const QRect area = menu->geometry();
    ASSERT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(area)) << "the menu lies on the screen";
    QImage shot;
    const auto painted = [&] {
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
    EXPECT_GT(area.height(), 9 * QFontMetrics(QGuiApplication::font()).height()) << "nine rows and two separators";

    // The capsule symbol is drawn in white inside the tray.
    const QImage drawn = shot.copy(icon);
    drawn.save(QCoreApplication::applicationDirPath() + "/status-item.png");
    int white = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x)
            white += qGray(drawn.pixel(x, y)) > 230 ? 1 : 0;
    }
    EXPECT_GT(white, 20);

    // A click elsewhere closes it and runs nothing.
    QProcess::execute("xdotool", {"mousemove", "10", "10", "click", "1"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !item->popup().isOpen(); }, 10000));
    EXPECT_TRUE(parts.targets.calls.isEmpty());
}

} // namespace
