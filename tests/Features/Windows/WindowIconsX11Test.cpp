/*
 * Opens two real xmessage windows on the test display and checks that the windows page draws a
 * program's icon for the one whose instance name has a desktop entry, and no icon for the other.
 * The fixture writes the icon and its entry into a temporary data folder, reads them into the
 * entries object, and hands that to both the window manager and the service the page is bound to.
 * The test then finds page items by window id and compares the pixels of one grabbed image, so
 * both windows have to be listed before the page is loaded.
 */
#include "FakeClock.h"
#include "Features/Windows/WindowService.h"
#include "ItemTree.h"
#include "Platform/DesktopEntries.h"
#include "Platform/WindowManager.h"
#include "ViewHarness.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {

constexpr int kWaitMs = 10000;

// The windows page over the real window list of the test display: xmessage windows of other
// processes, one whose program has a desktop entry with an icon file and one without.
class WindowIconsX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also skips the test body, while TearDown still runs and finds no
        // programs to kill.
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X server (the test runner starts Xvfb with openbox)";
        ASSERT_TRUE(data.isValid());
        // The icon: a solid square of a colour nothing else on the page has.
        QImage square(16, 16, QImage::Format_ARGB32);
        square.fill(kIconColour);
        ASSERT_TRUE(square.save(data.filePath("square.png")));
        ASSERT_TRUE(QDir().mkpath(data.filePath("applications")));
        // The process id keeps the names apart from those of another run on the same display. The
        // same string names the desktop file and the window's instance, and that is what ties the
        // two together.
        withIcon = QStringLiteral("qmicon%1a").arg(QCoreApplication::applicationPid());
        withoutIcon = QStringLiteral("qmicon%1b").arg(QCoreApplication::applicationPid());
        QFile entry(data.filePath("applications/" + withIcon + ".desktop"));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        // Both windows run xmessage, so the program alone can't tell them apart; the instance name
        // has to decide which one gets the icon.
        entry.write("[Desktop Entry]\nType=Application\nName=Squares\nExec=xmessage\nIcon="
                    + data.filePath("square.png").toUtf8() + "\n");
        entry.close();

        // The entries read their folders when made.
        const bool wasSet = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        // The old value is kept along with whether it was set at all, because an unset variable
        // and an empty one both read back as an empty array here.
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        entries = std::make_unique<Platform::XdgDesktopEntries>();
        if (wasSet)
            qputenv("XDG_DATA_HOME", saved);
        else
            qunsetenv("XDG_DATA_HOME");
        wm = std::make_unique<Platform::X11WindowManager>(entries.get());
        ASSERT_TRUE(wm->isTrusted()) << "the test session runs openbox";
        service = std::make_unique<WindowService>(*wm, clock, nullptr, entries.get());
    }

    void TearDown() override
    {
        // Waiting after the kill reaps each process before its QProcess is destroyed.
        for (auto& p : programs) {
            p->kill();
            p->waitForFinished(5000);
        }
    }

    // An xmessage of instance `name`, large enough to be listed, centred on the page's screen.
    Platform::WindowId spawn(const QString& name, const QString& geometry)
    {
        // The vector holds pointers, so a process stays at its address when a later spawn makes
        // the vector grow. The reference itself is good until the next emplace_back.
        auto& p = programs.emplace_back(std::make_unique<QProcess>());
        p->start("xmessage", {"-name", name, "-geometry", geometry, "A window with or without an icon."});
        EXPECT_TRUE(p->waitForStarted(5000));
        Platform::WindowId id = 0;
        // A started process has no window yet, so the list is polled until one with this instance
        // name is viewable. On a timeout the id stays 0, which the caller has to check for.
        const bool shown = QTest::qWaitFor(
            [&] {
                for (const Platform::ManagedWindow& w : wm->windows())
                    if (w.instanceName == name && w.viewable)
                        id = w.id;
                return id != 0;
            },
            kWaitMs);
        EXPECT_TRUE(shown) << "xmessage " << name.toStdString() << " never showed";
        return id;
    }

    static inline const QColor kIconColour{230, 40, 160};

    QTemporaryDir data;
    QString withIcon, withoutIcon;
    // The order matters: the window manager and the service hold pointers to the entries, and
    // members are destroyed in reverse, so the service goes first and the entries last.
    std::unique_ptr<Platform::XdgDesktopEntries> entries;
    std::unique_ptr<Platform::X11WindowManager> wm;
    Testing::FakeClock clock;
    std::unique_ptr<WindowService> service;
    std::vector<std::unique_ptr<QProcess>> programs;
};

TEST_F(WindowIconsX11, ThePageShowsTheIconOfAWindowsProgramAndNothingForOneWithout)
{
    const Platform::WindowId iconWindow = spawn(withIcon, "420x220+60+60");
    const Platform::WindowId plainWindow = spawn(withoutIcon, "420x220+120+120");
    ASSERT_TRUE(iconWindow && plainWindow);

    Testing::AnimationStepper stepper;
    Testing::ViewHarness view{{578, 176}, QStringLiteral("windows")};
    view.provide(*service);
    QQuickItem* page = view.load("Rectangle { color: \"black\"; width: 578; height: 176\n"
                                 "  WindowsPage { anchors.fill: parent; win: WindowService } }");
    ASSERT_NE(page, nullptr) << view.errors().toStdString();
    stepper.step(0.5);
    EXPECT_TRUE(view.texts(page).contains("2 windows on this desktop")) << view.texts(page).join(" | ").toStdString();
    const QImage image = view.grab(QStringLiteral("windows-x11-icons"));

    // The header: the program's icon at 24 × 24 for the one window, nothing for the other.
    QQuickItem* withSlot = view.find(QStringLiteral("icon-%1").arg(iconWindow));
    // The window without an icon still has a slot item under its id; it is told apart by its zero
    // width and hidden tile, not by being absent.
    QQuickItem* plainSlot = view.find(QStringLiteral("icon-%1").arg(plainWindow));
    ASSERT_TRUE(withSlot && plainSlot);
    QQuickItem* picture = Testing::findItem(withSlot, "iconImage");
    ASSERT_TRUE(picture);
    EXPECT_TRUE(
        Testing::near(view.pixel(image, picture, {picture->width() / 2, picture->height() / 2}), kIconColour, 12))
        << view.pixel(image, picture, {picture->width() / 2, picture->height() / 2}).name().toStdString();
    // At one pixel per unit a 24 × 24 picture covers 576 pixels, so more than 250 matches leaves
    // room for soft edges but fails on a small or mostly empty picture.
    EXPECT_GT(Testing::ViewHarness::count(image, Testing::ViewHarness::area(picture), kIconColour, 12), 250)
        << "the square fills the icon's place";
    EXPECT_EQ(plainSlot->width(), 0);
    EXPECT_FALSE(Testing::findItem(plainSlot, "iconTile")->isVisible());
    EXPECT_EQ(view.find("icons")->width(), 14) << "one icon in the row";

    // The preset tiles: the icon on its window's block, the other block plain.
    const auto& listed = service->listedWindows();
    ASSERT_EQ(listed.size(), 2u);
    // The test doesn't count on the list's order: if the icon's window is listed second, iconIndex
    // is 1 and the plain block is block0.
    const int iconIndex = listed[0].id == iconWindow ? 0 : 1;
    QQuickItem* tile = view.find("preset-2-split");
    ASSERT_TRUE(tile);
    QQuickItem* iconBlock = Testing::findItem(tile, QStringLiteral("block%1").arg(iconIndex));
    QQuickItem* plainBlock = Testing::findItem(tile, QStringLiteral("block%1").arg(1 - iconIndex));
    ASSERT_TRUE(iconBlock && plainBlock);
    const QPointF middle(iconBlock->width() / 2, iconBlock->height() / 2);
    EXPECT_TRUE(Testing::near(view.pixel(image, iconBlock, middle), kIconColour, 12))
        << view.pixel(image, iconBlock, middle).name().toStdString();
    // The tolerance is 40 here against 12 above, which makes the check for absence stricter: even
    // a blended trace of the icon's colour would count.
    EXPECT_EQ(Testing::ViewHarness::count(image, Testing::ViewHarness::area(plainBlock), kIconColour, 40), 0);
}

} // namespace
