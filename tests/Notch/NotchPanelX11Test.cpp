#include "Notch/NotchPanel.h"
#include "Notch/NotchShapeItem.h"
#include "Platform/X11Window.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QQuickItem>
#include <QScreen>
#include <QTest>

namespace {

using Platform::X11Window;

constexpr QRgb kBackdrop = qRgb(255, 0, 255);

class NotchPanelX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server";
        m_screen = QGuiApplication::primaryScreen()->geometry();
    }

    std::unique_ptr<NotchPanel> showPanel()
    {
        auto panel = std::make_unique<NotchPanel>(QGuiApplication::primaryScreen());
        // A closed band: a black body 200 × 40 at the top centre of the panel.
        auto* body = new NotchShapeItem(panel->contentItem());
        body->setX((NotchPanel::kWidth - 200) / 2);
        body->setSize(QSizeF(200, 40));
        body->setTopRadius(6);
        body->setBottomRadius(14);
        panel->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        return panel;
    }

    QRect m_screen;
};

TEST_F(NotchPanelX11, SitsOnTopOfEveryDesktopAndLetsClicksThrough)
{
    auto panel = showPanel();
    EXPECT_EQ(panel->geometry(), NotchPanel::frameFor(m_screen));
    EXPECT_EQ(panel->geometry().topLeft(), QPoint(m_screen.x() + (m_screen.width() - 800) / 2, m_screen.y()));
    EXPECT_TRUE(panel->flags() & Qt::WindowDoesNotAcceptFocus);

    const WId id = panel->winId();
    // Openbox keeps stickiness as the all-desktops number rather than a state atom.
    const QByteArrayList wanted{"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"};
    const bool allStates = QTest::qWaitFor(
        [&] {
            const QByteArrayList states = X11Window::netWmState(id);
            return std::all_of(wanted.begin(), wanted.end(), [&](const QByteArray& s) { return states.contains(s); });
        },
        5000);
    EXPECT_TRUE(allStates) << X11Window::netWmState(id).join(' ').constData();
    EXPECT_EQ(X11Window::desktop(id), std::optional<quint32>(0xFFFFFFFF));

    EXPECT_TRUE(panel->ignoresMouseEvents());
    EXPECT_TRUE(X11Window::inputShape(id).isEmpty());
    panel->setIgnoresMouseEvents(false);
    EXPECT_EQ(X11Window::inputShape(id), QList<QRect>{QRect(0, 0, 800, 440)});
    panel->setIgnoresMouseEvents(true);
    EXPECT_TRUE(X11Window::inputShape(id).isEmpty());
}

TEST_F(NotchPanelX11, StaysOverATopBar)
{
    // A desktop's top bar: a dock that reserves the top 30 pixels of the screen.
    QWindow bar;
    bar.setFlags(Qt::Window | Qt::FramelessWindowHint);
    bar.setGeometry(m_screen.x(), m_screen.y(), m_screen.width(), 30);
    bar.create();
    const QString id = QString::number(bar.winId());
    ASSERT_EQ(QProcess::execute(QStringLiteral("xprop"),
                                {"-id", id, "-f", "_NET_WM_WINDOW_TYPE", "32a", "-set", "_NET_WM_WINDOW_TYPE",
                                 "_NET_WM_WINDOW_TYPE_DOCK"}),
              0);
    ASSERT_EQ(QProcess::execute(QStringLiteral("xprop"),
                                {"-id", id, "-f", "_NET_WM_STRUT", "32c", "-set", "_NET_WM_STRUT", "0, 0, 30, 0"}),
              0);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    const auto workArea = [] {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"), {"-root", "_NET_WORKAREA"});
        xprop.waitForFinished();
        return QString::fromLatin1(xprop.readAllStandardOutput());
    };
    // The window manager has reserved the bar's strip.
    ASSERT_TRUE(QTest::qWaitFor([&] { return workArea().contains(QStringLiteral("= 0, 30,")); }, 5000))
        << workArea().toStdString();

    auto panel = showPanel();
    // Once the window manager has taken the panel in, the panel is where it was put.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return X11Window::netWmState(panel->winId()).contains("_NET_WM_STATE_ABOVE"); }, 5000));
    EXPECT_EQ(panel->geometry(), NotchPanel::frameFor(m_screen));
}

TEST_F(NotchPanelX11, SurfaceIsBlackAndTheRestShowsWhatLiesBelow)
{
    QQuickWindow backdrop;
    backdrop.setFlags(Qt::Window | Qt::FramelessWindowHint);
    backdrop.setColor(QColor(kBackdrop));
    backdrop.setGeometry(m_screen.x(), m_screen.y(), m_screen.width(), 600);
    backdrop.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop));
    auto panel = showPanel();

    const QRect frame = panel->geometry();
    const QPoint bodyCentre = frame.topLeft() + QPoint(400, 20);
    const QPoint besideBody = frame.topLeft() + QPoint(200, 200);
    const QPoint cutCorner = frame.topLeft() + QPoint(300 + 199, 39); // bottom-right corner, rounded away
    const QString shot = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("notch-panel.png"));
    QImage image;
    // The compositor paints asynchronously: take screenshots until it has caught up.
    const bool painted = QTest::qWaitFor(
        [&] {
            if (QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot})
                != 0)
                return false;
            image = QImage(shot);
            return !image.isNull() && image.pixel(bodyCentre) == qRgb(0, 0, 0) && image.pixel(besideBody) == kBackdrop;
        },
        10000);
    ASSERT_FALSE(image.isNull()) << "no screenshot at " << shot.toStdString();
    EXPECT_TRUE(painted);
    EXPECT_EQ(image.pixel(bodyCentre), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(besideBody), kBackdrop);
    EXPECT_EQ(image.pixel(cutCorner), kBackdrop);
}

TEST_F(NotchPanelX11, TakesTheKeyboardOnlyWhenAskedAndGivesItBack)
{
    // Someone is typing in another window.
    QQuickWindow editor;
    editor.setGeometry(m_screen.x() + 100, m_screen.y() + 500, 300, 200);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    editor.requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return X11Window::activeWindow() == editor.winId(); }, 5000));

    auto panel = showPanel();
    EXPECT_EQ(X11Window::activeWindow(), editor.winId()); // showing takes nothing
    int resigned = 0;
    panel->setOnResignKey([&] { ++resigned; });

    panel->makeKey();
    // Wait for the window manager too, so its late activation cannot undo the resign below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isKey() && X11Window::activeWindow() == panel->winId(); }, 5000));
    QTest::keyClick(panel.get(), Qt::Key_Escape);
    EXPECT_EQ(resigned, 1);
    EXPECT_TRUE(panel->isKey()); // Escape only tells; what happens next is the caller's

    // A resign from inside the callback must not resign twice.
    panel->setOnResignKey([&] {
        ++resigned;
        if (panel->isKey())
            panel->resignKey();
    });
    panel->resignKey();
    EXPECT_EQ(resigned, 2);
    EXPECT_FALSE(panel->isKey());
    EXPECT_TRUE(panel->flags() & Qt::WindowDoesNotAcceptFocus);
    // Qt's own state changes before the window manager's answer lands on the root window.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return editor.isActive() && !panel->isActive() && X11Window::activeWindow() == editor.winId(); }, 5000));
    EXPECT_EQ(X11Window::activeWindow(), editor.winId());
    EXPECT_EQ(resigned, 2); // the focus-out that follows is not a second resign
}

} // namespace
