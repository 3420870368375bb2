#include "Features/Mirror/MirrorModel.h"

#include "Design/Design.h"
#include "FakeCamera.h"
#include "FakeClock.h"
#include "FakeMicrophone.h"
#include "FakeSettingsApp.h"
#include "ItemTree.h"
#include "ViewHarness.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

using Platform::DeviceAccess;
using Testing::findItem;

// The mirror page in the open notch's body (602 × 240 less its insets) on the notch's black.
class MirrorPageView : public ::testing::Test {
protected:
    void load(bool reduced = false)
    {
        motion = Testing::fixedReduceMotion(reduced);
        view.provide(*motion);
        view.provide<Platform::Clock>(clock);
        view.provide(model);
        // The notch unloads a page that goes away.
        root = view.load("Rectangle {\n  color: \"black\"; width: 578; height: 220\n"
                         "  property alias shown: page.active\n"
                         "  Loader { id: page; anchors.fill: parent\n"
                         "    sourceComponent: MirrorPage { m: MirrorModel } }\n}");
        ASSERT_NE(root, nullptr) << view.errors().toStdString();
        QCoreApplication::processEvents(); // the devices answer
    }
    // A camera frame: red on its left half, blue on its right.
    // Red on the camera's left, blue on its right.
    static QImage frame()
    {
        QImage f(64, 36, QImage::Format_ARGB32);
        for (int y = 0; y < 36; ++y) {
            for (int x = 0; x < 64; ++x)
                f.setPixel(x, y, x < 32 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
        }
        return f;
    }
    QColor barColour(const QImage& image, int i) const
    {
        QQuickItem* bar = findItem(root, QStringLiteral("bar%1").arg(i));
        return view.pixel(image, bar, QPointF(bar->width() / 2, 5));
    }
    QStringList texts() const { return view.texts(root); }

    Testing::FakeClock clock;
    Testing::AnimationStepper stepper{&clock};
    Testing::FakeCamera camera;
    Testing::FakeMicrophone mic;
    Testing::FakeSettingsApp settings;
    MirrorModel model{camera, mic, clock, &settings};
    std::unique_ptr<Platform::ReduceMotion> motion;
    Testing::ViewHarness view{{578, 220}, QStringLiteral("mirror")};
    QQuickItem* root = nullptr;
};

TEST_F(MirrorPageView, WithDevicesThePictureIsMirroredAndTheVerdictsAndMeterShow)
{
    load();
    ASSERT_TRUE(root);
    EXPECT_TRUE(camera.isRunning() && mic.isRunning()) << "showing the page starts the devices";
    ASSERT_TRUE(camera.preview);
    camera.preview->showFrame(frame());
    camera.measure(0.2);
    mic.power = -30; // a level of 0.5
    stepper.step(0.2);
    const QImage image = view.grab(QStringLiteral("mirror-devices"));

    const QStringList t = texts();
    for (const char* expected : {"Lighting · Looks good", "Test Camera", "Microphone · Hearing you", "Test Microphone",
                                 "Say something to test your mic. Nothing is recorded."})
        EXPECT_TRUE(t.contains(QString::fromUtf8(expected))) << expected << "\n" << t.join(" | ").toStdString();

    // Mirrored: the frame's right (blue) shows on the tile's left.
    QQuickItem* tile = findItem(root, "cameraTile");
    ASSERT_TRUE(tile);
    const QColor left = view.pixel(image, tile, {60, 90}), right = view.pixel(image, tile, {260, 90});
    EXPECT_GT(left.blue(), 200) << left.name().toStdString();
    EXPECT_LT(left.red(), 60);
    EXPECT_GT(right.red(), 200) << right.name().toStdString();

    // A level of 0.5 lights bars 0 to 7 in the join green.
    const QColor join = DS::N::join.color();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(Testing::near(barColour(image, i), join, 30), i <= 7) << "bar " << i;

    // A level of 0.9: bars 0 to 12 green, 13 and 14 in the timer tint, 15 dark.
    mic.power = -10;
    stepper.step(0.2);
    const QImage loud = view.grab(QStringLiteral("mirror-loud"));
    const QColor timer = DS::N::timer.color();
    EXPECT_TRUE(Testing::near(barColour(loud, 12), join, 30));
    EXPECT_TRUE(Testing::near(barColour(loud, 13), timer, 30));
    EXPECT_TRUE(Testing::near(barColour(loud, 14), timer, 30));
    EXPECT_FALSE(Testing::near(barColour(loud, 15), timer, 30));

    // Leaving the page stops the devices.
    root->setProperty("shown", false);
    EXPECT_FALSE(camera.isRunning() || mic.isRunning());
}

TEST_F(MirrorPageView, WithoutDevicesThePageSaysAccessIsOffAndOpensTheSettings)
{
    camera.startResult = DeviceAccess::NoDevice;
    mic.startResult = DeviceAccess::NoDevice;
    load();
    ASSERT_TRUE(root);
    mic.power = -5;
    stepper.step(0.2);
    const QImage image = view.grab(QStringLiteral("mirror-no-devices"));
    const QStringList t = texts();
    for (const char* expected :
         {"Camera access is off", "Open settings", "Lighting · —", "Camera", "Microphone · —", "Access is off"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(expected))) << expected << "\n" << t.join(" | ").toStdString();
    const QColor join = DS::N::join.color();
    for (int i = 0; i < 16; ++i)
        EXPECT_FALSE(Testing::near(barColour(image, i), join, 30)) << "bar " << i << " stays dark";

    QQuickItem* chip = findItem(root, "openSettings");
    ASSERT_TRUE(chip);
    QTest::mouseClick(view.window(), Qt::LeftButton, {},
                      chip->mapToScene(QPointF(chip->width() / 2, chip->height() / 2)).toPoint());
    EXPECT_EQ(settings.opened, QList<Platform::SettingsApp::Panel>{Platform::SettingsApp::Panel::Camera});

    // Without a settings application the page says so.
    settings.installed = false;
    QTest::mouseClick(view.window(), Qt::LeftButton, {},
                      chip->mapToScene(QPointF(chip->width() / 2, chip->height() / 2)).toPoint());
    stepper.step(0.1);
    view.grab(QStringLiteral("mirror-no-settings"));
    EXPECT_TRUE(view.texts(root).join("\n").contains("No settings application found"));
}

TEST_F(MirrorPageView, ANewVerdictCrossFadesOverTheOldOneAndTheMeterFollowsInOneTick)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduce motion" : "spring");
        mic.power = NotchCore::MirrorMeter::kSilenceDb;
        load(reduced);
        ASSERT_TRUE(root);
        stepper.step(1.0); // "—" gives way to the first verdict once the devices run

        QQuickItem* row = findItem(root, "microphone");
        ASSERT_TRUE(row);
        QQuickItem* shown = findItem(row, "verdictLine");
        QQuickItem* leaving = findItem(row, "leavingVerdictLine");
        QQuickItem* bar = findItem(root, "bar0");
        ASSERT_TRUE(shown && leaving && bar);
        EXPECT_EQ(shown->property("text").toString(), QString::fromUtf8("Microphone · Quiet"));
        EXPECT_FALSE(leaving->isVisible());
        const QColor track = bar->property("color").value<QColor>();

        // The next meter tick reads a level of 0.5.
        mic.power = -30;
        ASSERT_TRUE(stepper.stepUntil([&] { return bar->property("lit").toBool(); }, 0.2));
        // The bar's colour moves linearly over the 0.05 s of one tick.
        stepper.step(0.016);
        const QColor between = bar->property("color").value<QColor>();
        EXPECT_FALSE(Testing::near(between, track, 10)) << between.name().toStdString();
        EXPECT_FALSE(Testing::near(between, DS::N::join.color(), 10)) << between.name().toStdString();
        stepper.step(0.05);
        EXPECT_TRUE(Testing::near(bar->property("color").value<QColor>(), DS::N::join.color(), 2));

        // Half-way the new verdict and the old one share the place.
        stepper.step(0.03);
        EXPECT_EQ(shown->property("text").toString(), QString::fromUtf8("Microphone · Hearing you"));
        EXPECT_TRUE(leaving->isVisible());
        EXPECT_EQ(leaving->property("text").toString(), QString::fromUtf8("Microphone · Quiet"));
        EXPECT_TRUE(shown->opacity() > 0.2 && shown->opacity() < 0.9) << shown->opacity();
        EXPECT_NEAR(shown->opacity() + leaving->opacity(), 1.0, 0.01);
        view.grab(reduced ? QStringLiteral("mirror-verdict-fade-reduced") : QStringLiteral("mirror-verdict-fade"));

        // The 0.2 s ease has ended by 0.21 s after the change; the spring is still closing in.
        stepper.step(0.1);
        if (reduced) {
            EXPECT_FALSE(leaving->isVisible());
        } else {
            EXPECT_TRUE(leaving->isVisible() && shown->opacity() < 0.99) << shown->opacity();
        }
        stepper.step(1.0);
        EXPECT_FALSE(leaving->isVisible());
        EXPECT_EQ(shown->opacity(), 1.0);
        root->setProperty("shown", false);
    }
}

} // namespace
