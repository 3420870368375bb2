// Window presets against the running app on a real X display with openbox: three xmessage
// windows, the windows page opened through the URL command, the "Columns" tile clicked, and
// "Dismantle" clicked; where the windows went is read back with xwininfo.

#include "AppRun.h"
#include "AppSession.h"

#include <gtest/gtest.h>

#include <QRect>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

constexpr int kStartMs = 30000;
constexpr int kWaitMs = 10000;

const QString kShots = QStringLiteral(QUILLMERE_SHOTS_DIR);

using Testing::runText;
using Testing::windowFrame;

bool near(const QRect& a, const QRect& b, int tolerance = 2)
{
    return qAbs(a.left() - b.left()) <= tolerance && qAbs(a.top() - b.top()) <= tolerance
        && qAbs(a.right() - b.right()) <= tolerance && qAbs(a.bottom() - b.bottom()) <= tolerance;
}

// The preset tiles' outlines are drawn in the tile grey: the top edge of each is a run of that
// grey about 86 px long. The runs of the first row of the top strip that has three of them.
QList<QRect> tileOutlines(const QImage& shot)
{
    const auto tileGrey = [](QRgb c) {
        return qAbs(qRed(c) - 118) <= 8 && qAbs(qGreen(c) - 118) <= 8 && qAbs(qBlue(c) - 118) <= 8;
    };
    for (int y = 0; y < std::min(shot.height(), 300); ++y) {
        QList<QRect> runs;
        int start = -1;
        for (int x = 0; x <= shot.width(); ++x) {
            const bool on = x < shot.width() && tileGrey(shot.pixel(x, y));
            if (on && start < 0)
                start = x;
            if (!on && start >= 0) {
                if (x - start >= 70 && x - start <= 90)
                    runs.append(QRect(start, y, x - start, 64));
                start = -1;
            }
        }
        if (runs.size() == 3)
            return runs;
    }
    return {};
}

// The centre of the "Dismantle" label: its pure red text.
std::optional<QPoint> dismantleLabel(const QImage& shot)
{
    qint64 sx = 0, sy = 0, n = 0;
    for (int y = 0; y < std::min(shot.height(), 300); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb c = shot.pixel(x, y);
            if (qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60) {
                sx += x;
                sy += y;
                ++n;
            }
        }
    if (n < 20)
        return std::nullopt;
    return QPoint(int(sx / n), int(sy / n));
}

TEST(PresetsEndToEnd, ThreeWindowsArrangedInColumnsAndPutBack)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display";
    Testing::AppHome home;
    ASSERT_TRUE(home.root.isValid());
    Testing::AppSession session;
    QString why = session.startBus(home.environment(), kStartMs);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    const QProcessEnvironment& env = session.env();

    // Three windows, the last one frontmost.
    const QList<QPoint> places{{200, 300}, {700, 450}, {1200, 600}};
    std::vector<std::unique_ptr<Testing::Child>> messages;
    QStringList ids;
    for (int i = 0; i < places.size(); ++i) {
        const QString title = QStringLiteral("presets-e2e-%1-%2").arg(QCoreApplication::applicationPid()).arg(i);
        auto child = std::make_unique<Testing::Child>();
        child->start("xmessage",
                     {"-title", title, "-geometry",
                      QStringLiteral("360x200+%1+%2").arg(places[i].x()).arg(places[i].y()), "Arrange me"},
                     env);
        QString id;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                id = runText("xdotool", {"search", "--onlyvisible", "--name", title}).section('\n', 0, 0).trimmed();
                return !id.isEmpty() && windowFrame(id).isValid();
            },
            kWaitMs))
            << "xmessage " << i << " did not show";
        ids.append(id);
        messages.push_back(std::move(child));
    }
    QList<QRect> before;
    for (const QString& id : ids)
        before.append(windowFrame(id));

    why = session.startApp(QStringLiteral(QUILLMERE_APP_PATH), {}, kStartMs);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    Testing::Child& app = session.app();
    // A second start hands the URL to the running program, which opens the windows page and
    // reads the list as it shows it.
    Testing::Child command;
    command.start(QStringLiteral(QUILLMERE_APP_PATH), {"quillmere://open?page=windows"}, env);

    QImage shot;
    QList<QRect> tiles;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shot = Testing::shootScreen(kShots, "presets-page");
            tiles = tileOutlines(shot);
            return tiles.size() == 3;
        },
        kWaitMs))
        << "the windows page with three preset tiles did not show\n"
        << app.output().constData();

    // "Columns" is the second tile for three windows.
    const QPoint columns = tiles[1].center();
    ASSERT_TRUE(Testing::xdotool({"mousemove", QString::number(columns.x()), QString::number(columns.y())}));
    ASSERT_TRUE(Testing::xdotool({"click", "1"}));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return app.output().contains("Preset applied: Columns to 3 window(s)"); }, kWaitMs))
        << app.output().constData();

    // Three columns of the screen, 8 apart and 8 from its edges; the frontmost window left.
    const QStringList size = runText("xdotool", {"getdisplaygeometry"}).trimmed().split(' ');
    ASSERT_EQ(size.size(), 2);
    const int width = size[0].toInt(), height = size[1].toInt();
    const auto edge = [&](int k) { return int(std::lround(width * k / 3.0)); };
    const QList<QRect> expected{QRect(QPoint(8, 8), QPoint(edge(1) - 4 - 1, height - 8 - 1)),
                                QRect(QPoint(edge(1) + 4, 8), QPoint(edge(2) - 4 - 1, height - 8 - 1)),
                                QRect(QPoint(edge(2) + 4, 8), QPoint(width - 8 - 1, height - 8 - 1))};
    QList<QRect> arranged;
    const bool inColumns = QTest::qWaitFor(
        [&] {
            arranged.clear();
            for (int i = int(ids.size()) - 1; i >= 0; --i)
                arranged.append(windowFrame(ids[i]));
            for (int i = 0; i < 3; ++i)
                if (!near(arranged[i], expected[i]))
                    return false;
            return true;
        },
        kWaitMs);
    Testing::shootScreen(kShots, "presets-applied");
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(inColumns && near(arranged[i], expected[i]))
            << "window " << i << " at " << arranged[i].x() << "," << arranged[i].y() << " " << arranged[i].width()
            << "x" << arranged[i].height() << ", wanted " << expected[i].x() << "," << expected[i].y() << " "
            << expected[i].width() << "x" << expected[i].height();

    // Dismantle, once the page shows it enabled.
    std::optional<QPoint> dismantle;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            dismantle = dismantleLabel(Testing::shootScreen(kShots, "presets-arranged-page"));
            return dismantle.has_value();
        },
        kWaitMs))
        << "no Dismantle button";
    ASSERT_TRUE(Testing::xdotool({"mousemove", QString::number(dismantle->x()), QString::number(dismantle->y())}));
    ASSERT_TRUE(Testing::xdotool({"click", "1"}));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return app.output().contains("Dismantled preset; restored 3 window(s)"); }, kWaitMs))
        << app.output().constData();
    QList<QRect> after;
    const bool back = QTest::qWaitFor(
        [&] {
            after.clear();
            for (const QString& id : ids)
                after.append(windowFrame(id));
            for (int i = 0; i < 3; ++i)
                if (!near(after[i], before[i], 1))
                    return false;
            return true;
        },
        kWaitMs);
    Testing::shootScreen(kShots, "presets-dismantled");
    EXPECT_TRUE(back) << "first window at " << after[0].x() << "," << after[0].y() << " " << after[0].width() << "x"
                      << after[0].height() << ", was " << before[0].x() << "," << before[0].y();
    EXPECT_TRUE(app.running()) << app.output().constData();
}

} // namespace
