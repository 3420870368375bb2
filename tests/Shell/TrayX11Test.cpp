#include "ShellFixtures.h"

#include "Platform/SystemStatusItem.h"
#include "Platform/TrayToolTip.h"
#include "Platform/WindowManager.h"
#include "Platform/XEmbedTrayIcon.h"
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

    // Resting the pointer on the icon shows the tool tip by it, drawn; moving away hides it.
    // The tray may still move the icon while it settles: point at it again then.
    ASSERT_EQ(item->trayIcon()->toolTip(), nullptr) << "made on the first hover";
    const auto tipShown = [&] {
        const QPoint centre = item->geometry().center();
        QProcess::execute("xdotool", {"mousemove", "10", "10"});
        QProcess::execute("xdotool", {"mousemove", QString::number(centre.x()), QString::number(centre.y())});
        return QTest::qWaitFor(
            [&] {
                const Platform::TrayToolTip* tip = item->trayIcon()->toolTip();
                return tip && tip->isShown() && tip->window()->isExposed();
            },
            3000);
    };
    ASSERT_TRUE(QTest::qWaitFor(tipShown, 20000));
    const QRect tipArea = item->trayIcon()->toolTip()->window()->geometry();
    EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(tipArea)) << "kept on the screen";
    EXPECT_TRUE(tipArea.left() <= item->geometry().right() && tipArea.right() >= item->geometry().left())
        << "by the icon, moved in where the tray sits at the screen's right";
    EXPECT_EQ(tipArea.bottom() + 1 + 6, item->geometry().top()) << "above a tray at the bottom";
    const auto tipDrawn = [&] {
        const QImage tipShot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(tipArea);
        int light = 0;
        int dark = 0;
        for (int y = 0; y < tipShot.height(); ++y) {
            for (int x = 0; x < tipShot.width(); ++x) {
                const int grey = qGray(tipShot.pixel(x, y));
                light += grey > 180 ? 1 : 0;
                dark += grey < 30 ? 1 : 0;
            }
        }
        return light > 20 && dark > tipShot.width() * tipShot.height() / 2;
    };
    EXPECT_TRUE(QTest::qWaitFor(tipDrawn, 10000)) << "light text on the dark label";
    QProcess::execute("xdotool", {"mousemove", "10", "10"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !item->trayIcon()->toolTip()->isShown(); }, 5000));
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
