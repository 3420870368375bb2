#include "ItemTree.h"
#include "LiveSurface.h"
#include "Notch/NotchController.h"
#include "Notch/NotchManager.h"
#include "Notch/NotchPanel.h"
#include "Notch/NotchShape.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <memory>

namespace {

constexpr int kWait = 10000;

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(kWait);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

/// Puts the pointer at (x, y) and moves it by one point through XTest, so the session sees
/// raw motion as from a real device (a warp alone makes none).
void pointerTo(int x, int y)
{
    run("xdotool", {"mousemove", QString::number(x), QString::number(y - 1)});
    run("xdotool", {"mousemove_relative", "--", "0", "1"});
}

QString shotPath(const QString& name)
{
    return Testing::shotPath(QStringLiteral("surface"), name);
}

QImage shoot(const QString& name)
{
    const QString path = shotPath(name);
    run("import", {"-window", "root", path});
    return QImage(path);
}

bool isBlack(QRgb c)
{
    return qRed(c) < 8 && qGreen(c) < 8 && qBlue(c) < 8;
}

QQuickItem* surfaceOf(NotchController& c)
{
    return c.rootView() ? c.rootView()->findChild<QQuickItem*>("surface") : nullptr;
}

bool settledAt(NotchController& c, QSizeF size)
{
    QQuickItem* s = surfaceOf(c);
    return s && qAbs(s->width() - size.width()) < 0.5 && qAbs(s->height() - size.height()) < 0.5
        && qAbs(s->opacity() - 1) < 0.01;
}

class SurfaceX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qgetenv("DISPLAY").isEmpty() || QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs an X display";
        live = std::make_unique<LiveSurface>();
        pointerTo(100, 700);
        background = shoot("background");
    }
    void TearDown() override
    {
        manager.reset();
        for (QProcess* p : children) {
            p->kill();
            p->waitForFinished(kWait);
            delete p;
        }
        live.reset();
    }

    Prefs& prefs() { return live->prefs; }

    NotchController& startManager()
    {
        manager = std::make_unique<NotchManager>(live->collaborators());
        manager->start();
        EXPECT_FALSE(manager->controllers().isEmpty());
        NotchController& c = *manager->controllers().first();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return c.panel().isExposed() && settledAt(c, c.state().closedSize()); }, kWait));
        return c;
    }

    QProcess* spawn(const QString& program, const QStringList& args)
    {
        auto* p = new QProcess;
        p->start(program, args);
        p->waitForStarted(kWait);
        children.append(p);
        return p;
    }

    /// Every pixel of `rect` black in `shot`.
    static bool allBlack(const QImage& shot, const QRect& rect)
    {
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (!isBlack(shot.pixel(x, y)))
                    return false;
        return true;
    }
    /// The open surface fills `body` down to its lower edge: the strip below the page, which
    /// no page draws into, is black near both ends.
    static bool bodyShown(const QImage& shot, const QRect& body)
    {
        return allBlack(shot, QRect(body.left() + 40, body.bottom() - 14, 20, 8))
            && allBlack(shot, QRect(body.right() - 60, body.bottom() - 14, 20, 8));
    }
    /// `shot` shows the desktop unchanged in `rect`.
    bool showsBackground(const QImage& shot, const QRect& rect) const
    {
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (shot.pixel(x, y) != background.pixel(x, y))
                    return false;
        return true;
    }

    QImage background;
    std::unique_ptr<LiveSurface> live;
    std::unique_ptr<NotchManager> manager;
    QList<QProcess*> children;
};

TEST_F(SurfaceX11Test, PillGrowsOnHoverOpensAfterTheDelayAndClosesWhenThePointerLeaves)
{
    prefs().setHoverDelay(1.5); // long enough to photograph the hovered band
    NotchController& c = startManager();
    NotchState& s = c.state();
    const QRect pill = c.outlineScreenRect(s.closedSize()).toRect();
    ASSERT_EQ(pill, QRect(900, 4, 120, 32));

    // The compositor shows a frame a moment after Qt drew it: photograph until it is there.
    QImage closed;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            closed = shoot("closed");
            return allBlack(closed, pill.adjusted(16, 4, -16, -4));
        },
        kWait));
    EXPECT_TRUE(showsBackground(closed, QRect(pill.right() + 4, 0, 300, 60)));
    EXPECT_TRUE(showsBackground(closed, QRect(560, 60, 800, 300)));

    pointerTo(pill.center().x(), pill.center().y());
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.hovering(); }, kWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return settledAt(c, s.closedSize()); }, kWait));
    EXPECT_FALSE(s.isOpen());
    // 8 wider on each side than the resting pill.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QImage hovered = shoot("hovered");
            return allBlack(hovered, QRect(pill.left() - 4, pill.top() + 12, 2, 8))
                && allBlack(hovered, QRect(pill.right() + 3, pill.top() + 12, 2, 8));
        },
        kWait));

    ASSERT_TRUE(QTest::qWaitFor([&] { return s.contentVisible(); }, kWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return settledAt(c, s.openSize()); }, kWait));
    const QRect body = c.shapeScreenRect().toRect();
    QImage open;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            open = shoot("open");
            return bodyShown(open, body);
        },
        kWait));
    // Beyond the reach of the open shadow.
    EXPECT_TRUE(showsBackground(open, QRect(body.right() + 48, 0, 100, 200)));

    pointerTo(100, 700);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.isOpen(); }, kWait));
    EXPECT_TRUE(c.panel().ignoresMouseEvents());
}

TEST_F(SurfaceX11Test, AClickBesideTheClosedPillReachesTheWindowBelow)
{
    NotchController& c = startManager();
    const QRect pill = c.outlineScreenRect(c.state().closedSize()).toRect();
    // A window under the panel, beside the pill; a second one elsewhere takes the focus.
    spawn("xmessage", {"-name", "qmbelow", "-geometry", "260x120+1100+60", "below the panel"});
    const QString below = run("xdotool", {"search", "--sync", "--classname", "qmbelow"});
    spawn("xmessage", {"-name", "qmother", "-geometry", "200x100+100+600", "elsewhere"});
    const QString other = run("xdotool", {"search", "--sync", "--classname", "qmother"});
    ASSERT_FALSE(below.isEmpty());
    run("xdotool", {"windowactivate", "--sync", other});
    ASSERT_TRUE(QTest::qWaitFor([&] { return run("xdotool", {"getactivewindow"}) == other; }, kWait));

    const QPoint beside(1200, 120);
    ASSERT_TRUE(QRect(c.panelFrame()).contains(beside));
    ASSERT_FALSE(c.hoverRect().contains(beside));
    ASSERT_GT(pill.width(), 0);
    pointerTo(beside.x(), beside.y());
    run("xdotool", {"click", "1"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return run("xdotool", {"getactivewindow"}) == below; }, kWait));
    EXPECT_FALSE(c.state().isOpen());
}

TEST_F(SurfaceX11Test, EachMonitorGetsItsPanel)
{
    prefs().setShowOnAllDisplays(true);
    run("xrandr", {"--setmonitor", "QMLEFT", "960/254x1080/286+0+0", "screen"});
    run("xrandr", {"--setmonitor", "QMRIGHT", "960/254x1080/286+960+0", "none"});
    const auto undo = qScopeGuard([this] {
        manager.reset();
        run("xrandr", {"--delmonitor", "QMLEFT"});
        run("xrandr", {"--delmonitor", "QMRIGHT"});
        // Let the screens settle here, so that the next test starts on one screen.
        EXPECT_TRUE(QTest::qWaitFor(
            [] {
                return QGuiApplication::screens().size() == 1
                    && QGuiApplication::primaryScreen()->geometry() == QRect(0, 0, 1920, 1080);
            },
            kWait));
    });
    ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::screens().size() == 2; }, kWait));
    manager = std::make_unique<NotchManager>(live->collaborators());
    manager->start();
    ASSERT_EQ(manager->controllers().size(), 2);
    for (NotchController* c : manager->controllers())
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return c->panel().isExposed() && settledAt(*c, c->state().closedSize()); }, kWait));
    EXPECT_EQ(manager->controllers().at(0)->panel().geometry(), QRect(80, 0, 800, 440));
    EXPECT_EQ(manager->controllers().at(1)->panel().geometry(), QRect(1040, 0, 800, 440));
    QImage shot;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            shot = shoot("two-monitors");
            return allBlack(shot, QRect(470, 15, 20, 10)) && allBlack(shot, QRect(1430, 15, 20, 10));
        },
        kWait));
    EXPECT_TRUE(showsBackground(shot, QRect(900, 0, 100, 60)));
}

TEST_F(SurfaceX11Test, ScrollingOnTheOpenPanelChangesThePage)
{
    NotchController& c = startManager();
    NotchState& s = c.state();
    manager->openActive(NotchPage::music, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.contentVisible() && settledAt(c, s.openSize()); }, kWait));
    // The header's title item is replaced at each page change; read the current one.
    auto* bandTitle = c.rootView()->findChild<QQuickItem*>("bandTitle");
    ASSERT_NE(bandTitle, nullptr);
    const auto title = [&] {
        auto* current = bandTitle->property("currentItem").value<QQuickItem*>();
        auto* text = current ? current->findChild<QQuickItem*>("titleText") : nullptr;
        return text ? text->property("text").toString() : QString();
    };
    EXPECT_EQ(title(), "Music");
    QImage before;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            before = shoot("page-music");
            return bodyShown(before, c.shapeScreenRect().toRect());
        },
        kWait));

    // X11 touchpads scroll with pixel deltas; XTest can only press wheel buttons, which are
    // notches and never page, so the touchpad's events are given to the panel directly.
    const QPointF local(400, 100);
    for (int i = 0; i < 6; ++i) {
        QWheelEvent e(local, c.panel().mapToGlobal(local), QPoint(-30, 0), QPoint(-240, 0), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&c.panel(), &e);
    }
    EXPECT_EQ(s.page(), NotchPage::timers);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settledAt(c, s.openSize()); }, kWait));
    auto* transition = c.rootView()->findChild<QQuickItem*>("pageTransition");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !transition->property("transitioning").toBool(); }, kWait));
    EXPECT_EQ(title(), "Timer");
    QImage after;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            after = shoot("page-timers");
            return bodyShown(after, c.shapeScreenRect().toRect());
        },
        kWait));
    const QRect header = c.shapeScreenRect().toRect().adjusted(20, 0, -20, 0);
    EXPECT_FALSE(showsBackground(after, header)); // the surface is there
    bool changed = false;
    for (int y = header.top(); y < header.top() + 40 && !changed; ++y)
        for (int x = header.left(); x < header.left() + 120 && !changed; ++x)
            changed = before.pixel(x, y) != after.pixel(x, y);
    EXPECT_TRUE(changed);
}

TEST_F(SurfaceX11Test, AMouseWheelPagesTheOpenPanel)
{
    NotchController& c = startManager();
    NotchState& s = c.state();
    // Rest the pointer on the pill until the panel opens, as a person does.
    const QPointF pill = c.shapeScreenRect().center();
    pointerTo(int(pill.x()), int(pill.y()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.contentVisible() && settledAt(c, s.openSize()); }, kWait));
    ASSERT_EQ(s.page(), NotchPage::music);

    // Buttons 6 and 7 are the horizontal wheel; one notch is one page.
    run("xdotool", {"click", "7"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.page() == NotchPage::timers; }, kWait));
    run("xdotool", {"click", "7"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.page() == NotchPage::calendar; }, kWait));
    run("xdotool", {"click", "6"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.page() == NotchPage::timers; }, kWait));
    // With Shift the vertical wheel does the same; without it the page is left to scroll.
    run("xdotool", {"keydown", "shift", "click", "5", "keyup", "shift"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.page() == NotchPage::calendar; }, kWait));
    // Events arrive in order: the first change seen comes after the plain notch was handled.
    run("xdotool", {"click", "5"});
    run("xdotool", {"click", "7"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.page() != NotchPage::calendar; }, kWait));
    EXPECT_EQ(s.page(), NotchPage::agents) << "only the sideways notch paged";
    EXPECT_TRUE(s.isOpen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return settledAt(c, s.openSize()); }, kWait));
    shoot("wheel-paged-agents");
}

TEST_F(SurfaceX11Test, TheContextMenuOpensAtThePointerLooksLikeTheSurfaceAndCloses)
{
    NotchController& c = startManager();
    NotchState& s = c.state();
    const QPointF pill = c.shapeScreenRect().center();
    pointerTo(int(pill.x()), int(pill.y()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.contentVisible() && settledAt(c, s.openSize()); }, kWait));
    QQuickItem* root = c.rootView();
    const auto menu = [&] { return root->findChild<QQuickItem*>("contextMenu"); };
    const auto menuShown = [&] { return menu() && menu()->isVisible() && menu()->parentItem()->isVisible(); };
    EXPECT_EQ(menu(), nullptr) << "made on first use";

    // A secondary click opens it with its corner at the pointer.
    // Near the surface's lower edge, so the menu reaches out over the desktop below it.
    const QPoint at(int(c.shapeScreenRect().center().x()) - 150, int(c.shapeScreenRect().bottom()) - 20);
    pointerTo(at.x(), at.y());
    run("xdotool", {"click", "3"});
    ASSERT_TRUE(QTest::qWaitFor(menuShown, kWait));
    const QPointF corner = menu()->mapToGlobal(QPointF(0, 0));
    EXPECT_NEAR(corner.x(), at.x(), 2);
    EXPECT_NEAR(corner.y(), at.y(), 2);
    EXPECT_TRUE(c.contextMenuOpen());

    // Dark like the surface, in its font; the rows' text is light.
    QQuickItem* settings = Testing::findItem(root, QStringLiteral("menuItem_0"));
    ASSERT_NE(settings, nullptr);
    const QRect box = menu()->mapRectToScene(menu()->boundingRect()).toRect().translated(c.panel().position());
    ASSERT_GT(box.bottom() - 10, c.shapeScreenRect().bottom()) << "part of it lies over the desktop";
    const auto looksDark = [&](const QImage& shot) {
        int lit = 0;
        for (int y = box.top() + 4; y < box.bottom() - 4; ++y)
            for (int x = box.left() + 4; x < box.right() - 4; ++x)
                lit += qGray(shot.pixel(x, y)) > 160 ? 1 : 0;
        // Dark where it covers the desktop, with its light titles.
        return qGray(shot.pixel(box.right() - 6, box.bottom() - 6)) < 40 && lit > 20;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return looksDark(shoot("context-menu")); }, kWait));
    QQuickItem* label = settings->childItems().value(0);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->property("text").toString(), QStringLiteral("Settings\u2026"));
    EXPECT_EQ(label->property("font").value<QFont>().family(), "Inter");

    // Escape closes it; the panel stays open under the pointer.
    run("xdotool", {"key", "Escape"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menuShown(); }, kWait));
    EXPECT_FALSE(c.contextMenuOpen());
    EXPECT_TRUE(s.isOpen());

    // While it is open, moving away closes nothing; a click elsewhere closes the menu, and
    // then the panel, as the pointer is away.
    run("xdotool", {"click", "3"});
    ASSERT_TRUE(QTest::qWaitFor(menuShown, kWait));
    pointerTo(200, 800);
    QTest::qWait(300);
    EXPECT_TRUE(menuShown());
    EXPECT_TRUE(s.isOpen());
    run("xdotool", {"click", "1"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menuShown() && !s.isOpen(); }, kWait));

    // Closing the panel closes the menu with it.
    manager->openActive(NotchPage::music, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.contentVisible() && settledAt(c, s.openSize()); }, kWait));
    pointerTo(at.x(), at.y());
    run("xdotool", {"click", "3"});
    ASSERT_TRUE(QTest::qWaitFor(menuShown, kWait));
    c.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menuShown(); }, kWait));
    EXPECT_TRUE(QTest::qWaitFor([&] { return settledAt(c, s.closedSize()); }, kWait));
    shoot("context-menu-closed-with-panel");
}

TEST_F(SurfaceX11Test, ContentIsClippedToTheRoundedOutline)
{
    NotchController& c = startManager();
    NotchState& s = c.state();
    manager->openActive(NotchPage::music, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.contentVisible() && settledAt(c, s.openSize()); }, kWait));

    // A white child that fills the whole content rectangle.
    QQuickItem* content = c.rootView()->findChild<QQuickItem*>("content");
    ASSERT_NE(content, nullptr);
    QQmlComponent component(qmlEngine(c.rootView()));
    component.setData("import QtQuick\nRectangle { color: \"white\"; anchors.fill: parent; z: 100 }", QUrl());
    std::unique_ptr<QObject> fill(component.createWithInitialProperties({{"parent", QVariant::fromValue(content)}}));
    ASSERT_TRUE(fill) << component.errorString().toStdString();

    QImage shot;
    const QSharedPointer<QQuickItemGrabResult> grab = c.rootView()->grabToImage();
    ASSERT_TRUE(grab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(shot = grab->image()).isNull(); }, kWait));
    shot = shot.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    shot.save(shotPath("content-clipped"));

    QQuickItem* surface = surfaceOf(c);
    const QRectF r = surface->mapRectToScene(QRectF(0, 0, surface->width(), surface->height()));
    const auto white = [&](double x, double y) { return qRed(shot.pixel(int(x), int(y))) > 200; };
    EXPECT_TRUE(white(r.center().x(), r.bottom() - 10));
    EXPECT_TRUE(white(r.left() + 10, r.center().y()));
    // The corner of the rectangle lies outside the outline's rounded corner (radius 32).
    EXPECT_FALSE(white(r.left() + 2, r.bottom() - 2));
    EXPECT_FALSE(white(r.right() - 2, r.bottom() - 2));

    // All along the outline, which the mask reads from the body's picture in slices: white
    // wherever a pixel and its neighbours lie inside the outline, and none where they all lie
    // outside it.
    QQuickItem* body = c.rootView()->findChild<QQuickItem*>("body");
    ASSERT_NE(body, nullptr);
    const NotchShape shape{body->property("topRadius").toDouble(), body->property("bottomRadius").toDouble()};
    QImage cover(shot.size(), QImage::Format_Alpha8);
    cover.fill(0);
    {
        QPainter p(&cover);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(shape.path(r), Qt::black);
    }
    const auto around = [&](int x, int y, int alpha) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (qAlpha(cover.pixel(x + dx, y + dy)) != alpha)
                    return false;
        return true;
    };
    int inside = 0, outside = 0;
    const QRect near = r.toAlignedRect().adjusted(-3, 0, 3, 3);
    for (int y = near.top() + 1; y < near.bottom(); ++y)
        for (int x = near.left() + 1; x < near.right(); ++x) {
            if (around(x, y, 255)) {
                ++inside;
                EXPECT_TRUE(white(x, y)) << x << "," << y;
            } else if (around(x, y, 0)) {
                ++outside;
                EXPECT_FALSE(white(x, y)) << x << "," << y;
            }
            if (::testing::Test::HasFailure())
                return;
        }
    EXPECT_GT(inside, 0);
    EXPECT_GT(outside, 0);
}

TEST_F(SurfaceX11Test, TheOpenPanelsEffectsAreDrawnUnseenOnceTheEntranceIsOverAndThenDropped)
{
    manager = std::make_unique<NotchManager>(live->collaborators());
    manager->start();
    ASSERT_FALSE(manager->controllers().isEmpty());
    NotchController& c = *manager->controllers().first();
    // A surface at opacity 0 draws nothing in it, so a warm-up that ran then would build no
    // shaders: note, as each frame is synchronised, how opaque it is and which warm-ups it holds.
    struct Frame {
        qreal opacity = 0;
        bool effects = false;
        bool content = false;
    };
    QList<Frame> frames;
    const auto find = [&](const char* name) {
        return c.rootView() ? c.rootView()->findChild<QQuickItem*>(name) : nullptr;
    };
    QObject::connect(&c.panel(), &QQuickWindow::afterAnimating, &c.panel(), [&] {
        QQuickItem* s = surfaceOf(c);
        frames.append({s ? s->opacity() : 0, find("effectsWarmUp") != nullptr, find("openWarmUp") != nullptr});
    });

    const auto drew = [&](bool Frame::*warmUp) {
        return std::any_of(frames.begin(), frames.end(), [&](const Frame& f) { return f.*warmUp; });
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return drew(&Frame::effects) && drew(&Frame::content); }, kWait));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !find("effectsWarmUp") && !find("openWarmUp"); }, kWait));
    for (const Frame& f : frames) {
        if (f.effects || f.content) {
            EXPECT_GT(f.opacity, 0.999);
        }
    }
}

} // namespace
