#include "Platform/ScreenSpace.h"

#include <gtest/gtest.h>

#include <ostream>

namespace NotchCore {
inline void PrintTo(const Rect& r, std::ostream* out)
{
    *out << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}
inline void PrintTo(const Point& p, std::ostream* out)
{
    *out << "{" << p.x << ", " << p.y << "}";
}
} // namespace NotchCore

namespace {

using NotchCore::Point;
using NotchCore::Rect;
using Platform::PixelScreen;
using Platform::ScreenInfo;
using Platform::ScreenSpace;

ScreenInfo screen(QRect frame)
{
    ScreenInfo s;
    s.frame = frame;
    return s;
}

struct SpaceCase {
    const char* name;
    QRect primary;
    QRectF global;
    Rect windowSpace;
    Rect screenSpace;
};

TEST(ScreenSpace, MapsQtGlobalCoordinatesIntoBothSpacesOfThePrimaryScreen)
{
    const SpaceCase cases[] = {
        // The screen less a 25-point top bar: y 25 from the bottom edge, y 0 from the top.
        {"below a top bar", {0, 0, 1440, 900}, {0, 0, 1440, 875}, {0, 0, 1440, 875}, {0, 25, 1440, 875}},
        {"the primary's frame", {0, 0, 1440, 900}, {0, 0, 1440, 900}, {0, 0, 1440, 900}, {0, 0, 1440, 900}},
        // The primary stands to the right of a second screen that holds Qt's origin.
        {"primary off the origin", {1920, 0, 2560, 1440}, {1920, 40, 800, 600}, {0, 40, 800, 600}, {0, 800, 800, 600}},
        {"a window on the other screen", {1920, 0, 2560, 1440}, {100, 100, 400, 300}, {-1820, 100, 400, 300},
         {-1820, 1040, 400, 300}},
        {"primary below the origin", {0, 200, 1000, 800}, {0, 200, 1000, 100}, {0, 0, 1000, 100}, {0, 700, 1000, 100}},
        // Without screens the height is 0, so y is the negative of the top edge.
        {"no screens", {}, {10, 20, 30, 40}, {10, 20, 30, 40}, {10, -60, 30, 40}},
    };
    for (const SpaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ScreenSpace space(c.primary);
        EXPECT_EQ(space.toWindowSpace(c.global), c.windowSpace);
        EXPECT_EQ(space.toScreenSpace(c.global), c.screenSpace);
        EXPECT_EQ(space.fromWindowSpace(c.windowSpace), c.global);
        EXPECT_EQ(space.fromScreenSpace(c.screenSpace), c.global);

        const QPointF corner = c.global.topLeft();
        EXPECT_EQ(space.toWindowSpace(corner), (Point{c.windowSpace.x, c.windowSpace.y}));
        EXPECT_EQ(space.fromWindowSpace(space.toWindowSpace(corner)), corner);
        // A point keeps its place, so a rectangle's top-left corner is its top edge in screen space.
        EXPECT_EQ(space.toScreenSpace(corner), (Point{c.screenSpace.x, c.screenSpace.maxY()}));
        EXPECT_EQ(space.fromScreenSpace(space.toScreenSpace(corner)), corner);
    }
}

TEST(ScreenSpace, ThePrimaryIsTheFirstScreenAndNoScreensMeanHeightZero)
{
    EXPECT_EQ(ScreenSpace::of({screen({1920, 0, 2560, 1440}), screen({0, 0, 1920, 1080})}).primaryHeight(), 1440);
    EXPECT_EQ(ScreenSpace::of({}).primaryHeight(), 0);
    EXPECT_EQ(ScreenSpace::of({}).toScreenSpace(QPointF(100, 900)), (Point{100, -900}));
}

TEST(ScreenSpace, VisibleFrameIsTheScreenWithinTheWorkArea)
{
    struct Case {
        const char* name;
        QRect screen;
        std::optional<QRect> workArea;
        QRect visible;
    } const cases[] = {
        {"no work area", {0, 0, 1920, 1080}, std::nullopt, {0, 0, 1920, 1080}},
        {"a top bar", {0, 0, 1920, 1080}, QRect(0, 30, 1920, 1050), {0, 30, 1920, 1050}},
        {"a bar and a dock", {0, 0, 1920, 1080}, QRect(48, 30, 1872, 1002), {48, 30, 1872, 1002}},
        // One work area spans every screen; each screen keeps its own share of it.
        {"right of two screens", {1920, 0, 1920, 1080}, QRect(0, 30, 3840, 1050), {1920, 30, 1920, 1050}},
        {"a work area beside the screen", {1920, 0, 1920, 1080}, QRect(0, 0, 1920, 1080), {1920, 0, 1920, 1080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScreenSpace::visibleFrame(c.screen, c.workArea), c.visible);
    }
}

TEST(ScreenSpace, DevicePixelsScaleAboutTheirScreensCorner)
{
    const QList<PixelScreen> mixed{{{0, 0, 1920, 1080}, 1}, {{1920, 0, 3840, 2160}, 2}};
    struct Case {
        const char* name;
        QList<PixelScreen> screens;
        QRect pixels;
        QRect logical;
    } const cases[] = {
        {"no screens", {}, {10, 20, 300, 200}, {10, 20, 300, 200}},
        {"ratio 1", {{{0, 0, 1920, 1080}, 1}}, {10, 20, 300, 200}, {10, 20, 300, 200}},
        {"ratio 2", {{{0, 0, 3840, 2160}, 2}}, {200, 100, 800, 600}, {100, 50, 400, 300}},
        {"on the plain screen", mixed, {100, 100, 400, 300}, {100, 100, 400, 300}},
        {"on the dense screen", mixed, {2120, 200, 400, 400}, {2020, 100, 200, 200}},
        // The centre decides: a window that starts on the plain screen but mostly lies on the dense one.
        {"across both", mixed, {1800, 0, 1000, 400}, {1860, 0, 500, 200}},
        {"outside every screen", mixed, {-500, -500, 100, 100}, {-500, -500, 100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScreenSpace::toLogical(c.pixels, c.screens), c.logical);
        EXPECT_EQ(ScreenSpace::toPixels(c.logical, c.screens), c.pixels);
    }
    EXPECT_EQ(ScreenSpace::toLogical(QPoint(2120, 200), mixed), QPoint(2020, 100));
    EXPECT_EQ(ScreenSpace::toPixels(QPoint(2020, 100), mixed), QPoint(2120, 200));
}

} // namespace
