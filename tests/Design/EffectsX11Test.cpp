#include "ViewHarness.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

class EffectsX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server";
    }
};

TEST_F(EffectsX11, TheMaskKeepsTheSourceOnlyInsideTheMasksShape)
{
    // A red square through a circle, both as a free-standing effect and as a layer's effect.
    const std::pair<const char*, QByteArray> forms[] = {
        {"free", R"(
            Item {
                width: 100; height: 100
                Rectangle { id: red; anchors.fill: parent; color: "red"; visible: false }
                Rectangle { id: circle; anchors.fill: parent; radius: 50; visible: false }
                MaskEffect {
                    anchors.fill: parent
                    source: ShaderEffectSource { sourceItem: red }
                    maskSource: ShaderEffectSource { sourceItem: circle }
                }
            })"},
        {"layer", R"(
            Item {
                width: 100; height: 100
                Rectangle { id: circle; anchors.fill: parent; radius: 50; visible: false }
                Rectangle {
                    anchors.fill: parent
                    color: "red"
                    layer.enabled: true
                    layer.effect: MaskEffect { maskSource: ShaderEffectSource { sourceItem: circle } }
                }
            })"},
    };
    for (const auto& [name, body] : forms) {
        SCOPED_TRACE(name);
        Testing::ViewHarness harness({120, 120}, "effects");
        QQuickItem* root = harness.load(body);
        ASSERT_TRUE(root) << harness.errors().toStdString();
        EXPECT_EQ(QQuickWindow::graphicsApi(), QSGRendererInterface::OpenGL);
        const QImage image = harness.grabItem(root, QStringLiteral("mask-%1").arg(name));
        ASSERT_EQ(image.size(), QSize(100, 100));
        for (const QPoint corner : {QPoint(2, 2), QPoint(97, 2), QPoint(2, 97), QPoint(97, 97)})
            EXPECT_EQ(image.pixelColor(corner).alpha(), 0) << corner.x() << "," << corner.y();
        for (const QPoint inside : {QPoint(50, 50), QPoint(50, 5), QPoint(20, 50)})
            EXPECT_TRUE(Testing::near(image.pixelColor(inside), QColor(Qt::red))) << inside.x() << "," << inside.y();
    }
}

TEST_F(EffectsX11, AMaskDrawnUnderShowsItsOwnPictureWhereTheSourceIsClear)
{
    // Red on the left half only, through a blue circle drawn under it: red where the source
    // is, the circle's blue where it is clear, nothing outside the circle.
    Testing::ViewHarness harness({120, 120}, "effects");
    QQuickItem* root = harness.load(R"(
        Item {
            width: 100; height: 100
            Rectangle { id: circle; anchors.fill: parent; radius: 50; color: "blue"; visible: false }
            Item {
                anchors.fill: parent
                layer.enabled: true
                layer.effect: MaskEffect {
                    maskSource: ShaderEffectSource { sourceItem: circle }
                    maskUnder: 1
                }
                Rectangle { width: 50; height: 100; color: "red" }
            }
        })");
    ASSERT_TRUE(root) << harness.errors().toStdString();
    const QImage image = harness.grabItem(root, QStringLiteral("mask-under"));
    ASSERT_EQ(image.size(), QSize(100, 100));
    for (const QPoint corner : {QPoint(2, 2), QPoint(97, 2), QPoint(2, 97), QPoint(97, 97)})
        EXPECT_EQ(image.pixelColor(corner).alpha(), 0) << corner.x() << "," << corner.y();
    EXPECT_TRUE(Testing::near(image.pixelColor(20, 50), QColor(Qt::red)));
    EXPECT_TRUE(Testing::near(image.pixelColor(80, 50), QColor(Qt::blue)));
}

TEST_F(EffectsX11, TheBlurSpreadsASharpEdgeLikeAGaussianOfAQuarterOfTheRadius)
{
    // White on the left half of a layer, transparent on the right: across the edge the alpha
    // follows the Gaussian's integral, and the blur spills over the layer's own bounds.
    // 1.1 and 1.3 lie either side of the deviation (0.3) below which the source is drawn as it is.
    for (const double radius : {1.1, 1.3, 2.4, 12.0, 24.0, 60.0}) {
        SCOPED_TRACE(radius);
        Testing::ViewHarness harness({600, 500}, "effects");
        QQuickItem* root = harness.load(QByteArray(R"(
            Item {
                width: 600; height: 500
                Item {
                    x: 100; y: 100; width: 400; height: 300
                    layer.enabled: true
                    layer.effect: BlurEffect { radius: )")
                                        + QByteArray::number(radius) + R"( }
                    Rectangle { width: 200; height: 300; color: "white" }
                }
            })");
        ASSERT_TRUE(root) << harness.errors().toStdString();
        const QImage image = harness.grabItem(root, QStringLiteral("blur-%1").arg(radius));
        ASSERT_EQ(image.size(), QSize(600, 500));

        const double sigma = radius / 4;
        const auto expected = [&](double fromEdge) {
            return 255 * 0.5 * std::erfc(fromEdge / (sigma * std::sqrt(2.0)));
        };
        const int y = 250;
        int previous = 256;
        for (int x = 200; x <= 500; x += 2) {
            const int alpha = image.pixelColor(x, y).alpha();
            // Falls steadily across the edge at x = 300 (a little slack for rounding).
            EXPECT_LE(alpha, previous + 3) << "x = " << x;
            previous = alpha;
        }
        for (const double k : {-2.0, -1.0, 0.0, 1.0, 2.0}) {
            const int x = int(std::lround(300 + k * sigma));
            EXPECT_NEAR(image.pixelColor(x, y).alpha(), expected(x - 300 + 0.5), 30) << "x = " << x;
        }
        EXPECT_GE(image.pixelColor(200, y).alpha(), 240);
        EXPECT_LE(image.pixelColor(int(300 + 3.5 * sigma) + 2, y).alpha(), 10);
        // The left edge of the layer blurs outwards too, over transparent surroundings.
        for (const int x : {100, int(std::lround(100 - sigma))})
            EXPECT_NEAR(image.pixelColor(x, y).alpha(), expected(100 - (x + 0.5)), 30) << "x = " << x;
    }
}

TEST_F(EffectsX11, AMaterializeBlursWhatItHoldsAtEachStart)
{
    // Its blur keeps its source between materialises: what changed in between is what blurs.
    Testing::ViewHarness harness({300, 200}, "effects");
    QQuickItem* root = harness.load(R"(
        Item {
            width: 300; height: 200
            Materialize {
                objectName: "materialize"
                x: 50; y: 50; width: 200; height: 100
                progress: 0.5
                Rectangle { objectName: "fill"; width: 100; height: 100; color: "red" }
            }
        })");
    ASSERT_TRUE(root) << harness.errors().toStdString();
    QQuickItem* materialize = harness.find("materialize");
    QQuickItem* fill = harness.find("fill");
    // The fill's right edge lies on the top centre the content shrinks about: x = 150 at any scale.
    const auto edgeAlpha = [](const QImage& image, int x) { return image.pixelColor(x, 100).alpha(); };

    const QImage red = harness.grabItem(root, "materialize-red");
    EXPECT_GT(red.pixelColor(100, 100).red(), 200);
    EXPECT_GT(edgeAlpha(red, 153), 10); // blurred across the edge
    EXPECT_LT(edgeAlpha(red, 147), edgeAlpha(red, 100) - 10);

    materialize->setProperty("progress", 1.0);
    const QImage sharp = harness.grabItem(root, "materialize-sharp");
    EXPECT_EQ(sharp.pixelColor(148, 100), QColor(Qt::red));
    EXPECT_EQ(edgeAlpha(sharp, 152), 0);

    fill->setProperty("color", QColor(Qt::blue));
    materialize->setProperty("progress", 0.5);
    const QImage blue = harness.grabItem(root, "materialize-blue");
    EXPECT_GT(blue.pixelColor(100, 100).blue(), 200);
    EXPECT_LT(blue.pixelColor(100, 100).red(), 20);
    EXPECT_GT(edgeAlpha(blue, 153), 10);
}

TEST_F(EffectsX11, AMaterializesBlurDrawnThroughAMaskLooksAsThroughAMaskedLayer)
{
    // The same content, blurred and shrunk inside a margin, masked by a blue circle drawn under
    // it: once as a masked layer holding the Materialize, once with its blur drawn through the
    // mask directly. Both blurred (0.5) and past the blur's narrowest step (0.98).
    const auto scene = [](double progress, bool direct) {
        return QByteArray(R"(
            Item {
                width: 200; height: 160
                Rectangle { id: circle; anchors.fill: parent; radius: 80; color: "blue"; visible: false }
                ShaderEffectSource { id: circleTexture; sourceItem: circle; visible: false }
                Item {
                    id: masked
                    anchors.fill: parent
                    layer.enabled: !direct
                    layer.effect: MaskEffect { maskSource: circleTexture; maskUnder: 1 }
                    Item {
                        anchors.fill: parent
                        anchors.margins: 6
                        Materialize {
                            id: materialize
                            anchors.top: parent.top
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: parent.width - 20
                            height: parent.height
                            drawnElsewhere: direct
                            progress: )")
            + QByteArray::number(progress) + R"(
                            Rectangle { width: parent.width / 2; height: parent.height; color: "red" }
                            Rectangle { x: parent.width / 2; y: 40; width: 30; height: 30; color: "white" }
                        }
                    }
                }
                MaskedMaterialize {
                    anchors.fill: parent
                    content: materialize
                    maskSource: circleTexture
                    maskUnder: 1
                }
                readonly property bool direct: )"
            + QByteArray(direct ? "true" : "false") + R"(
            })";
    };
    for (const double progress : {0.5, 0.98}) {
        SCOPED_TRACE(progress);
        QImage images[2];
        for (const bool direct : {false, true}) {
            Testing::ViewHarness harness({220, 180}, "effects");
            QQuickItem* root = harness.load(scene(progress, direct));
            ASSERT_TRUE(root) << harness.errors().toStdString();
            images[direct] =
                harness.grabItem(root, QStringLiteral("masked-materialize-%1-%2").arg(progress).arg(direct))
                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            ASSERT_EQ(images[direct].size(), QSize(200, 160));
        }
        // Premultiplied: the outline's faint edge pixels would magnify a level's rounding.
        int worst = 0;
        QPoint at;
        for (int y = 0; y < 160; ++y) {
            for (int x = 0; x < 200; ++x) {
                const QRgb a = images[0].pixel(x, y), b = images[1].pixel(x, y);
                const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                        std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                if (d > worst) {
                    worst = d;
                    at = {x, y};
                }
            }
        }
        EXPECT_LE(worst, 8) << "at " << at.x() << "," << at.y();
        // What a person sees: red content, blue outline under where it is clear, nothing
        // outside the circle.
        EXPECT_GT(images[1].pixelColor(60, 100).red(), 100);
        EXPECT_GT(images[1].pixelColor(150, 130).blue(), 200);
        EXPECT_EQ(images[1].pixelColor(3, 3).alpha(), 0);
    }
}

TEST_F(EffectsX11, AHiddenBlurAsksForNoSecondFrameWhenItsSizeChanges)
{
    // A blur nobody draws (a hidden Materialize or page slide waiting at progress 0, or a
    // Materialize hidden after it blurred) that still followed its item's size asked for a
    // second frame after every frame that moved it: twice the frames for every animation.
    const std::pair<const char*, QByteArray> forms[] = {
        {"never shown", R"(Materialize { id: subject; visible: false; progress: 0 })"},
        {"hidden after a blur", R"(Materialize { id: subject; progress: 0.5 })"},
        {"hidden page slide", R"(PageSlide { id: subject; visible: false; progress: 0 })"},
    };
    for (const auto& [name, target] : forms) {
        SCOPED_TRACE(name);
        Testing::ViewHarness harness({300, 200}, "effects");
        QQuickItem* root = harness.load(QByteArray(R"(
            Item {
                width: 300; height: 200
                property Item target: subject
                )") + target + R"(
            })");
        ASSERT_TRUE(root) << harness.errors().toStdString();
        auto* item = root->property("target").value<QQuickItem*>();
        ASSERT_TRUE(item);
        item->setSize({200, 100});
        auto* content = new QQuickItem(item);
        content->setSize({100, 100});

        int frames = 0;
        QObject::connect(harness.window(), &QQuickWindow::frameSwapped, harness.window(), [&] { ++frames; });
        const auto settle = [&] {
            QElapsedTimer quiet;
            quiet.start();
            int seen = frames;
            for (QElapsedTimer spent; !spent.isValid() || spent.elapsed() < 3000;) {
                if (!spent.isValid())
                    spent.start();
                QTest::qWait(10);
                if (frames != seen) {
                    seen = frames;
                    quiet.restart();
                } else if (quiet.elapsed() > 150) {
                    return;
                }
            }
        };
        settle();
        if (QByteArray(name) == "hidden after a blur")
            item->setVisible(false);
        settle();

        frames = 0;
        for (int i = 1; i <= 5; ++i) {
            item->setWidth(200 + 10 * i);
            settle();
        }
        EXPECT_LE(frames, 5);
    }
}

} // namespace
