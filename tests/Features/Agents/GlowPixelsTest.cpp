#include "Features/Agents/GlowPixels.h"

#include "FakeClock.h"
#include "ViewHarness.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QtQml/qqmlextensionplugin.h>

namespace {

using Mode = GlowPixels::Mode;

// A quarter period of the 0.9 Hz pulse: the sine is at its top.
constexpr double kCrest = 1.0 / (4 * 0.9);
constexpr double kTrough = kCrest + 1.0 / (2 * 0.9);

TEST(GlowPixels, PixelBrightnessFollowsModeTimeAndReduceMotion)
{
    struct Case {
        Mode mode;
        bool animated, reduce;
        int r, c;
        double t, since, expected;
    };
    const Case cases[] = {
        // A still walk is the diagonal stripes; an animated one shifts by one every 0.25 s.
        {Mode::walk, false, false, 0, 0, 0.6, 0, 0.2},
        {Mode::walk, false, false, 0, 1, 0.6, 0, 0.4},
        {Mode::walk, false, false, 1, 1, 0.6, 0, 1.0},
        {Mode::walk, false, false, 2, 2, 0.6, 0, 0.4},
        {Mode::walk, true, false, 0, 0, 0.25, 0, 0.4},
        {Mode::walk, true, false, 0, 0, 0.5, 0, 1.0},
        {Mode::walk, true, false, 0, 0, 0.75, 0, 0.2},
        {Mode::walk, true, false, 0, 0, 1000.3, 0, 1.0},
        // Reduce Motion: walk stands still, the others are fully lit.
        {Mode::walk, true, true, 0, 0, 0.5, 0, 0.2},
        {Mode::pulse, true, true, 0, 0, kTrough, 0, 1.0},
        {Mode::done, false, true, 2, 2, 0, 0, 1.0},
        // The pulse: the centre leads the edges by 0.12 s and the corners by 0.24 s.
        {Mode::pulse, true, false, 1, 1, kCrest, 0, 1.0},
        {Mode::pulse, true, false, 0, 1, kCrest + 0.12, 0, 1.0},
        {Mode::pulse, true, false, 2, 0, kCrest + 0.24, 0, 1.0},
        {Mode::pulse, false, false, 1, 1, kTrough, 0, 0.35},
        // Done fills along the diagonals from the top left, each pixel within 0.12 s.
        {Mode::done, false, false, 0, 0, 0, 0, 0.15},
        {Mode::done, false, false, 2, 2, 0, 0, 0.15},
        {Mode::done, false, false, 0, 0, 0, 0.06, 0.575},
        {Mode::done, false, false, 0, 0, 0, 0.12, 1.0},
        {Mode::done, false, false, 2, 2, 0, 0.12, 0.15},
        {Mode::done, false, false, 1, 1, 0, 0.24, 0.575},
        {Mode::done, false, false, 2, 2, 0, 0.48, 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(GlowPixels::pixel(c.mode, c.animated, c.reduce, c.r, c.c, c.t, c.since), c.expected, 1e-9)
            << GlowPixels::toString(c.mode).toStdString() << " r" << c.r << " c" << c.c << " t" << c.t << " since "
            << c.since << (c.reduce ? " reduced" : "");
    }
}

TEST(GlowPixels, HaloOpacity)
{
    struct Case {
        Mode mode;
        bool reduce;
        double t, since, expected;
    };
    const Case cases[] = {
        {Mode::walk, false, kCrest, 3, 0.45},
        {Mode::pulse, true, kCrest, 0, 0.45},
        {Mode::done, true, 0, 0.6, 0.45},
        {Mode::pulse, false, kCrest, 0, 0.7},
        {Mode::pulse, false, kTrough, 0, 0.3},
        // Done holds until the pixels have filled, then flashes and decays.
        {Mode::done, false, 0, 0.3, 0.45},
        {Mode::done, false, 0, 0.45, 0.45},
        {Mode::done, false, 0, 0.45 + 1e-6, 0.95},
        {Mode::done, false, 0, 0.7, 0.45 + 0.5 / std::exp(1.0)},
        {Mode::done, false, 0, 60, 0.45},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(GlowPixels::halo(c.mode, c.reduce, c.t, c.since), c.expected, 1e-5)
            << GlowPixels::toString(c.mode).toStdString() << " t" << c.t << " since " << c.since;
    }
}

TEST(GlowPixels, TimeIsCountedFromTheStartOf2001)
{
    EXPECT_DOUBLE_EQ(GlowPixels::referenceSeconds(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC)), 0.0);
    EXPECT_DOUBLE_EQ(GlowPixels::referenceSeconds(QDateTime(QDate(2001, 1, 2), QTime(0, 0, 1, 500), Qt::UTC)), 86401.5);
}

TEST(GlowPixels, ModesByName)
{
    for (Mode mode : {Mode::walk, Mode::pulse, Mode::done})
        EXPECT_EQ(GlowPixels::modeFromString(GlowPixels::toString(mode)), mode);
    EXPECT_FALSE(GlowPixels::modeFromString("Walk"));
    EXPECT_FALSE(GlowPixels::modeFromString(""));
}

TEST(GlowPixels, ModesOfTheAgentPhases)
{
    const std::pair<AgentPhase, Mode> cases[] = {
        {AgentPhase::waiting, Mode::pulse}, {AgentPhase::done, Mode::done},    {AgentPhase::thinking, Mode::walk},
        {AgentPhase::reading, Mode::walk},  {AgentPhase::writing, Mode::walk}, {AgentPhase::running, Mode::walk},
        {AgentPhase::idle, Mode::walk},
    };
    for (const auto& [phase, mode] : cases)
        EXPECT_EQ(GlowPixels::modeFor(phase), mode) << AgentPhases::toString(phase).toStdString();
}

TEST(GlowPixels, TimelineRunsOnlyWhileSomethingMoves)
{
    Testing::FakeClock clock;
    struct Case {
        bool animated;
        Mode mode;
        bool reduce, running;
    };
    const Case cases[] = {
        {false, Mode::walk, false, false}, {true, Mode::walk, false, true},  {false, Mode::pulse, false, false},
        {true, Mode::pulse, false, true},  {false, Mode::done, false, true}, {true, Mode::walk, true, false},
        {false, Mode::done, true, false},
    };
    for (const Case& c : cases) {
        GlowPixels glyph;
        glyph.setSources(&clock, nullptr);
        glyph.setReduceMotion(c.reduce);
        glyph.setAnimated(c.animated);
        glyph.setMode(c.mode);
        EXPECT_EQ(glyph.isRunning(), c.running) << GlowPixels::toString(c.mode).toStdString() << c.animated << c.reduce;
        EXPECT_EQ(clock.pending(), c.running ? 1 : 0);
    }
    EXPECT_EQ(clock.pending(), 0);
}

TEST(GlowPixels, EnteringDoneReplaysTheFillButStayingDoesNot)
{
    Testing::FakeClock clock;
    Testing::ViewHarness view({40, 40});
    view.provide<Platform::Clock>(clock);
    auto* glyph = qobject_cast<GlowPixels*>(view.load("GlowPixels { mode: \"done\"; reduceMotion: false }"));
    ASSERT_TRUE(glyph) << view.errors().toStdString();

    // Made in done: the fill runs from creation.
    EXPECT_DOUBLE_EQ(glyph->pixelAt(0, 0), 0.15);
    clock.advance(1);
    EXPECT_DOUBLE_EQ(glyph->pixelAt(2, 2), 1.0);

    glyph->setModeName("done");
    EXPECT_DOUBLE_EQ(glyph->since(), 1.0);
    glyph->setModeName("nonsense");
    EXPECT_EQ(glyph->modeName(), "done");

    glyph->setModeName("walk");
    clock.advance(2);
    glyph->setModeName("done");
    EXPECT_DOUBLE_EQ(glyph->since(), 0.0);
    EXPECT_DOUBLE_EQ(glyph->pixelAt(0, 0), 0.15);
    clock.advance(0.12);
    EXPECT_DOUBLE_EQ(glyph->pixelAt(0, 0), 1.0);
    EXPECT_DOUBLE_EQ(glyph->pixelAt(2, 2), 0.15);
}

TEST(GlowPixels, RunningGlyphsShareOneTimelineAndHiddenOnesLeaveIt)
{
    Testing::FakeClock clock;
    Testing::ViewHarness view({200, 60});
    view.provide<Platform::Clock>(clock);
    QQuickItem* root = view.load(R"(
        Item {
            GlowPixels { objectName: "glow"; animated: true; reduceMotion: false }
            ShimmerText { objectName: "shimmer"; x: 40; text: "Reading files"; active: true; reduceMotion: false }
        })");
    ASSERT_TRUE(root) << view.errors().toStdString();
    AnimationTicker& ticker = AnimationTicker::of(clock);
    EXPECT_EQ(ticker.subscriberCount(), 2);
    EXPECT_TRUE(ticker.isTicking());

    auto* glow = view.find("glow");
    glow->setVisible(false);
    EXPECT_EQ(ticker.subscriberCount(), 1);
    view.find("shimmer")->setVisible(false);
    EXPECT_FALSE(ticker.isTicking());
    glow->setVisible(true);
    EXPECT_EQ(ticker.subscriberCount(), 1);
}

TEST(GlowPixels, TicksRedrawOnlyAroundAChangeOfPicture)
{
    // Ticks at the ticker's rate over 3 s; a redraw asked for at a tick is drawn a little
    // later, when the window's frame comes. Every frame must show what a glyph redrawn at
    // every tick would show then.
    constexpr double kDrawDelay = 0.6 * GlowPixels::kFrameInterval;
    struct Case {
        Mode mode;
        bool animated;
        int atMost, atLeast;
    };
    const Case cases[] = {
        // A walk steps 12 times in 3 s: at most the tick before a step and the one after redraw.
        {Mode::walk, true, 24, 12},
        // A pulse moves all the time, and so do a done glyph's fill and fading flash.
        {Mode::pulse, true, 90, 90},
        {Mode::done, false, 90, 90},
    };
    for (const Case& c : cases) {
        const double t0 = 1000.01;
        GlowPixels::Look shown = GlowPixels::look(c.mode, c.animated, false, t0, 0);
        int redraws = 0;
        for (int i = 1; i <= 90; ++i) {
            const double since = i * GlowPixels::kFrameInterval;
            if (GlowPixels::changesFrom(shown, c.mode, c.animated, false, t0 + since, since)) {
                ++redraws;
                shown = GlowPixels::look(c.mode, c.animated, false, t0 + since + kDrawDelay, since + kDrawDelay);
            }
            EXPECT_EQ(GlowPixels::look(c.mode, c.animated, false, t0 + since + kDrawDelay, since + kDrawDelay), shown)
                << GlowPixels::toString(c.mode).toStdString() << " tick " << i;
        }
        EXPECT_LE(redraws, c.atMost) << GlowPixels::toString(c.mode).toStdString();
        EXPECT_GE(redraws, c.atLeast) << GlowPixels::toString(c.mode).toStdString();
    }
}

TEST(GlowPixels, AWalkShowsEveryStepThoughMostTicksDrawNothing)
{
    // Two glyphs walk side by side on one clock; the right one is made to redraw at every
    // tick. The left one, which skips the ticks that change nothing, must look the same.
    Testing::FakeClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 0, 0, 10), Qt::UTC));
    Testing::ViewHarness view({200, 70});
    view.provide<Platform::Clock>(clock);
    QQuickItem* root = view.load(R"(
        Item {
            width: 200; height: 70
            GlowPixels { objectName: "ticking"; x: 40; y: 25; color: "#00ff00"; animated: true; reduceMotion: false }
            GlowPixels { objectName: "forced"; x: 140; y: 25; color: "#00ff00"; animated: true; reduceMotion: false }
        })");
    ASSERT_TRUE(root) << view.errors().toStdString();
    auto* forced = qobject_cast<GlowPixels*>(view.find("forced"));
    ASSERT_TRUE(forced);

    QSet<size_t> pictures;
    for (int i = 0; i < 40; ++i) {
        clock.advance(GlowPixels::kFrameInterval);
        forced->setColor(Qt::red);
        forced->setColor(QColor(0, 255, 0));
        const QImage image = view.grab();
        const QImage left = image.copy(0, 0, 100, 70);
        ASSERT_EQ(left, image.copy(100, 0, 100, 70)) << "tick " << i;
        pictures.insert(qHashBits(left.constBits(), size_t(left.sizeInBytes())));
    }
    // 1.3 s of a walk: all three of its pictures were shown.
    EXPECT_EQ(pictures.size(), 3);
}

// Centre of pixel (r, c) of a glyph centred in a 60 × 60 view.
QPoint pixelCentre(int r, int c)
{
    const int origin = (60 - 21) / 2;
    return {origin + 7 * c + 3, origin + 7 * r + 3};
}

TEST(GlowPixels, RendersTheFillAndTheHalo)
{
    Testing::FakeClock clock;
    Testing::ViewHarness view({60, 60});
    view.provide<Platform::Clock>(clock);
    QQuickItem* root = view.load(R"(
        Item {
            width: 60; height: 60
            GlowPixels { anchors.centerIn: parent; color: "#00ff00"; mode: "walk"; reduceMotion: false }
        })");
    ASSERT_TRUE(root) << view.errors().toStdString();
    auto* glyph = root->findChild<GlowPixels*>();
    ASSERT_TRUE(glyph);
    QImage image;
    const auto at = [&image](int x, int y) { return image.pixelColor(x, y); };

    // Still walk: the bright diagonal runs from the bottom left to the top right.
    image = view.grab("glow-walk");
    const QPoint centre = pixelCentre(1, 1);
    EXPECT_GT(at(centre.x(), centre.y()).green(), 240);
    EXPECT_EQ(at(centre.x(), centre.y()).red(), 0);
    EXPECT_GT(at(pixelCentre(2, 0).x(), pixelCentre(2, 0).y()).green(), 240);
    EXPECT_LT(at(pixelCentre(0, 0).x(), pixelCentre(0, 0).y()).green(), 160);
    EXPECT_LT(at(pixelCentre(0, 0).x(), pixelCentre(0, 0).y()).green(),
              at(pixelCentre(0, 1).x(), pixelCentre(0, 1).y()).green());
    // The halo glows beyond the glyph, fading with distance.
    const int near = at(centre.x(), 60 / 2 - 10 - 4).green();
    const int far = at(centre.x(), 1).green();
    EXPECT_GT(near, 20);
    EXPECT_LT(far, near);

    glyph->setMode(GlowPixels::Mode::done);
    clock.advance(0.12);
    image = view.grab("glow-done-0.12");
    EXPECT_GT(at(pixelCentre(0, 0).x(), pixelCentre(0, 0).y()).green(), 240);
    EXPECT_LT(at(pixelCentre(2, 2).x(), pixelCentre(2, 2).y()).green(), 140);
}

} // namespace
