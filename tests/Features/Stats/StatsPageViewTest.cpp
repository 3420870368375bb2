#include "Features/Stats/SystemStats.h"

#include "Design/Design.h"
#include "FakeClock.h"
#include "FakeStatsSource.h"
#include "ItemTree.h"
#include "ViewHarness.h"

#include <gtest/gtest.h>

namespace {

using NotchCore::CpuTicks;
using NotchCore::NetBytes;
using Testing::findItem;

class StatsPageView : public ::testing::Test {
protected:
    StatsPageView()
    {
        view.provide<Platform::Clock>(clock);
        view.provide(stats);
        source.cpu = CpuTicks{0, 0};
        source.mem = NotchCore::MemoryInfo{16e9, 11.2e9}; // a share of 0.70
        source.net = NetBytes{0, 0};
        source.space = Platform::DiskSpace{200e9, 2000e9}; // 0.90 used
    }

    void load()
    {
        // The notch is black behind its pages.
        root = view.load("Rectangle {\n  color: \"black\"; width: 640; height: 140\n"
                         "  property alias shown: page.visible\n"
                         "  StatsPage { id: page; anchors.fill: parent; stats: SystemStats }\n}");
        ASSERT_NE(root, nullptr) << view.errors().toStdString();
    }

    // One second of sampling with `busy` of 100 ticks busy and `bytes` received.
    void second(int busy, quint64 bytes)
    {
        source.cpu = CpuTicks{source.cpu->busy + quint64(busy), source.cpu->total + 100};
        source.net = NetBytes{source.net->rx + bytes, source.net->tx + bytes / 10};
        clock.advance(1);
    }

    QQuickItem* tile(int i) const { return findItem(root, QStringLiteral("statsTile%1").arg(i)); }
    QQuickItem* in(int i, const char* name) const { return findItem(tile(i), QString::fromLatin1(name)); }

    Testing::AnimationStepper animations;
    Testing::FakeClock clock;
    Testing::FakeStatsSource source;
    SystemStats stats{source, clock};
    Testing::ViewHarness view{{640, 140}, QStringLiteral("stats")};
    QQuickItem* root = nullptr;
};

TEST_F(StatsPageView, FourTilesWithTheirValuesAndGraphs)
{
    load();
    ASSERT_TRUE(root);
    EXPECT_EQ(stats.viewers(), 1) << "the page on screen is a viewer";
    // Memory and storage at once; the processor and network from the next second.
    for (int s = 0; s < 40; ++s)
        second(s < 30 ? 10 : 50, s < 39 ? 20'000 : 10'000'000);
    animations.step(1.0);
    const QImage image = view.grab(QStringLiteral("stats-page"));

    const QStringList texts = view.texts(root);
    for (const char* expected : {"CPU", "50%", "Memory", "70%", "Network", "Storage", "200 GB", "available of 2.00 TB"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected << "\n" << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("%1 cores").arg(Platform::activeProcessors())));

    // Four tiles of one width side by side.
    for (int i = 1; i < 4; ++i) {
        ASSERT_TRUE(tile(i));
        EXPECT_NEAR(tile(i)->width(), tile(0)->width(), 1.0);
        EXPECT_NEAR(tile(i)->x(), tile(i - 1)->x() + tile(0)->width() + 8, 1.0);
    }

    // With 40 samples the processor line spans the tile: coloured near both ends.
    QQuickItem* cpuLine = in(0, "tileSparkline");
    ASSERT_TRUE(cpuLine);
    const QColor cpuColour = DS::N::join.color();
    const QRect line = Testing::ViewHarness::area(cpuLine);
    EXPECT_GT(Testing::ViewHarness::count(image, QRect(line.left(), line.top(), 6, line.height()), cpuColour, 60), 0);
    EXPECT_GT(Testing::ViewHarness::count(image, QRect(line.right() - 5, line.top(), 6, line.height()), cpuColour, 60),
              0);

    // The download burst scales the network line: its last point at the top, earlier ones low.
    QQuickItem* netLine = in(2, "tileSparkline");
    const QRect net = Testing::ViewHarness::area(netLine);
    const QColor blue = DS::N::highlight.color();
    EXPECT_GT(Testing::ViewHarness::count(image, QRect(net.right() - 3, net.top(), 4, 4), blue, 60), 0);

    // Memory at 0.70 in the timer colour, storage at 0.90 in the destructive one.
    EXPECT_TRUE(view.shows(image, findItem(in(1, "tileMeter"), "meterFill"), DS::N::timer.color(), 40));
    EXPECT_TRUE(view.shows(image, findItem(in(3, "tileMeter"), "meterFill"), DS::N::destructive.color(), 40));

    // Hidden (the notch closed), the page lets the sampler rest.
    root->setProperty("shown", false);
    EXPECT_EQ(stats.viewers(), 0);
    EXPECT_FALSE(stats.isSampling());
    root->setProperty("shown", true);
    EXPECT_EQ(stats.viewers(), 1);
}

TEST_F(StatsPageView, SparklinesGrowFromTheRightAndMetersKeepASliver)
{
    source.mem = NotchCore::MemoryInfo{16e9, 0.016e9}; // 0.001
    load();
    ASSERT_TRUE(root);
    for (int s = 0; s < 10; ++s)
        second(100, 0);
    animations.step(1.0);
    const QImage image = view.grab(QStringLiteral("stats-ten-samples"));

    // Ten values cover only the right quarter of the line.
    const QRect line = Testing::ViewHarness::area(in(0, "tileSparkline"));
    const QColor red = DS::N::destructive.color();
    const int quarter = line.width() / 4;
    EXPECT_EQ(Testing::ViewHarness::count(
                  image, QRect(line.left(), line.top(), line.width() - quarter - 4, line.height()), red, 60),
              0);
    EXPECT_GT(
        Testing::ViewHarness::count(image, QRect(line.right() - quarter, line.top(), quarter, line.height()), red, 60),
        0);

    // A share of 0.001 still shows 6 points of colour.
    QQuickItem* fill = findItem(in(1, "tileMeter"), "meterFill");
    ASSERT_TRUE(fill);
    EXPECT_NEAR(fill->width(), 6.0, 0.01);
    EXPECT_TRUE(view.shows(image, fill, DS::N::join.color(), 40));
}

} // namespace
