// Drag-to-notch snapping against the running app on a real X display: an xmessage window
// dragged by its title bar (XTest) into the top strip opens the picker, hovering the left
// half of "Halves" lights its zone and shows the preview, and the release moves the window
// to the left-half frame and raises it.

#include "AppRun.h"
#include "AppSession.h"

#include <gtest/gtest.h>

#include <QRect>
#include <QTest>

#include <memory>

namespace {

constexpr int kStartMs = 30000;
constexpr int kWaitMs = 10000;

const QString kShots = QStringLiteral(QUILLMERE_SHOTS_DIR);

using Testing::windowFrame;

QString run(const QString& program, const QStringList& arguments)
{
    return Testing::runText(program, arguments);
}

/// One pointer step through XTest; absolute moves warp the pointer and make no raw motion,
/// so the app's pointer monitor would never see them.
bool step(int dx, int dy)
{
    return Testing::xdotool({"mousemove_relative", "--", QString::number(dx), QString::number(dy)});
}

/// A one-pixel wiggle, so the drag goes on while the test waits: the app checks that the
/// window really moves only now and then, on motion, as a hand's drag would give it.
bool nudge()
{
    static int sign = 1;
    sign = -sign;
    return step(sign, 0);
}

bool near(const QRect& a, const QRect& b)
{
    return qAbs(a.left() - b.left()) <= 1 && qAbs(a.top() - b.top()) <= 1 && qAbs(a.right() - b.right()) <= 1
        && qAbs(a.bottom() - b.bottom()) <= 1;
}

bool white(QRgb c)
{
    return qRed(c) > 245 && qGreen(c) > 245 && qBlue(c) > 245;
}

TEST(SnapEndToEnd, DraggingAWindowIntoTheNotchSnapsItToTheLeftHalf)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display";
    Testing::AppHome home;
    ASSERT_TRUE(home.root.isValid());

    Testing::AppSession session;
    const QString why = session.start(home.environment(), QStringLiteral(QUILLMERE_APP_PATH), kStartMs);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    const QProcessEnvironment& env = session.env();
    Testing::Child& app = session.app();

    const QString title = QStringLiteral("snap-e2e-%1").arg(QCoreApplication::applicationPid());
    Testing::Child xmessage;
    xmessage.start("xmessage", {"-title", title, "-geometry", "+300+400", "Drag this window into the notch"}, env);
    QString id;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            id = run("xdotool", {"search", "--onlyvisible", "--name", title}).section('\n', 0, 0).trimmed();
            return !id.isEmpty() && windowFrame(id).isValid() && windowFrame(id).top() > 300;
        },
        kWaitMs))
        << "the xmessage window did not show";
    const QRect start = windowFrame(id);

    const QStringList screen = run("xdotool", {"getdisplaygeometry"}).trimmed().split(' ');
    ASSERT_EQ(screen.size(), 2);
    const int width = screen[0].toInt();
    const int height = screen[1].toInt();
    // The left half of "Halves" with the 8 px gap round and between the zones.
    const QRect leftHalf(8, 8, (width - 3 * 8) / 2, height - 2 * 8);

    // The app reads the pointer when it takes a press from its queue, so it has to be idle
    // first: the closed pill drawn and the screen still across two shots.
    QImage last;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QImage shot = Testing::shootScreen(kShots, "before");
            const bool still = !shot.isNull() && shot == last && qGray(shot.pixel(width / 2, 10)) < 24;
            last = shot;
            return still;
        },
        kWaitMs))
        << "the app never settled";

    // Press on the middle of the title bar, clear of its icon and buttons, then drag up
    // into the strip at the top centre, each step once the window has followed.
    int x = start.left() + start.width() / 2;
    int y = start.top() + 8;
    ASSERT_TRUE(Testing::xdotool({"mousemove", QString::number(x), QString::number(y)}));
    ASSERT_TRUE(Testing::xdotool({"mousedown", "1"}));
    // A failed check must not leave the button held for the tests that follow.
    const std::unique_ptr<void, void (*)(void*)> release(reinterpret_cast<void*>(1), [](void*) {
        Testing::xdotool({"mouseup", "1"});
    });
    const int steps = 20;
    const int dx = (width / 2 - x) / steps;
    const int dy = (28 - y) / steps;
    QPoint before = start.topLeft();
    for (int i = 0; i < steps; ++i) {
        ASSERT_TRUE(step(dx, dy));
        x += dx;
        y += dy;
        // The window manager starts the move on the first step and follows from the next.
        if (i == 0)
            continue;
        QPoint now;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                now = windowFrame(id).topLeft();
                return now != before;
            },
            kWaitMs))
            << "the window did not follow the pointer to " << x << "," << y;
        before = now;
    }

    // The picker opens under the pointer: grey zones in the tile diagrams on the dark card
    // (the first tile, the centred window, the left half of "Halves", the middle third),
    // and the card showing between the first two tiles. An open page has none of them.
    const auto grey = [](QRgb c) { return qGray(c) > 70 && qGray(c) < 180; };
    const auto dark = [](QRgb c) { return qGray(c) < 50; };
    const auto pickerShown = [&](const QImage& shot) {
        const int c = width / 2;
        for (const int dx : {-255, -153, -70, 153})
            if (!grey(shot.pixel(c + dx, 97)))
                return false;
        return dark(shot.pixel(c - 204, 97));
    };
    QImage picker;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (!nudge())
                return false;
            picker = Testing::shootScreen(kShots, "picker");
            return !picker.isNull() && pickerShown(picker);
        },
        kWaitMs))
        << "the picker did not open; pressed at " << start.left() + start.width() / 2 << "," << start.top() + 8
        << " frame now " << windowFrame(id).x() << "," << windowFrame(id).y() << " pointer "
        << run("xdotool", {"getmouselocation"}).toStdString() << "\n"
        << app.output().constData();

    // Onto the left half of "Halves", the first two-zone layout, in a few steps.
    const int hoverX = width / 2 - 70;
    const int hoverY = 97;
    for (int i = 7; i > 0; --i) {
        const int sx = (hoverX - x) / i;
        const int sy = (hoverY - y) / i;
        ASSERT_TRUE(step(sx, sy));
        x += sx;
        y += sy;
    }
    QImage preview;
    const QPoint far(leftHalf.left() + 40, leftHalf.bottom() - 40);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (!nudge())
                return false;
            preview = Testing::shootScreen(kShots, "preview");
            // The zone under the pointer lights pure white, so the tinted preview lies below the
            // notch panel, not over it; and the preview tints the far corner of the left half.
            return !preview.isNull() && white(preview.pixel(x, y)) && preview.pixel(far) != picker.pixel(far);
        },
        kWaitMs))
        << "no lit zone or preview at " << x << "," << y << "\n"
        << app.output().constData();

    ASSERT_TRUE(Testing::xdotool({"mouseup", "1"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.output().contains("Snapped window to left-half"); }, kWaitMs))
        << app.output().constData();
    QRect frame;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            frame = windowFrame(id);
            return near(frame, leftHalf);
        },
        kWaitMs))
        << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_TRUE(QTest::qWaitFor([&] { return run("xdotool", {"getactivewindow"}).trimmed() == id; }, kWaitMs));
    EXPECT_TRUE(app.running()) << app.output().constData();
}

} // namespace
