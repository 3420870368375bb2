/*
 * Runs MirrorModel against a fake camera, microphone, clock and settings application. Device
 * starts are answered through the event loop, so a test calls start() and then settle() before it
 * reads any access state. After that the sound level moves with the clock, one tick at a time,
 * while the brightness moves with each frame the camera measures.
 */
#include "Features/Mirror/MirrorModel.h"

#include "FakeCamera.h"
#include "FakeClock.h"
#include "FakeMicrophone.h"
#include "FakeSettingsApp.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

using Platform::DeviceAccess;

struct Mirror {
    Testing::FakeClock clock;
    Testing::FakeCamera camera;
    Testing::FakeMicrophone mic;
    Testing::FakeSettingsApp settings;
    // Declared last because it is built from the fakes above and must be destroyed before them.
    MirrorModel model{camera, mic, clock, &settings};

    // The starts end through the event loop, as the devices answer.
    void settle() { QCoreApplication::processEvents(); }
    // Advances in single steps of 0.05 s, one per meter reading, so that a test can check the
    // level after each.
    void tick(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            clock.advance(0.05);
    }
};

TEST(MirrorModel, StartOpensBothDevicesAndStopLetsThemGo)
{
    Mirror m;
    EXPECT_EQ(m.model.camera(), "unknown");
    EXPECT_EQ(m.model.lightingVerdict(), "—");
    EXPECT_EQ(m.model.soundVerdict(), "—");
    EXPECT_EQ(m.model.cameraPlaceholder(), "Starting camera…");
    m.model.start();
    m.settle();
    EXPECT_EQ(m.model.camera(), "granted");
    EXPECT_EQ(m.model.mic(), "granted");
    EXPECT_EQ(m.model.cameraName(), "Test Camera");
    EXPECT_EQ(m.model.lightingDetail(), "Test Camera");
    EXPECT_EQ(m.model.soundDetail(), "Test Microphone");
    EXPECT_TRUE(m.camera.isRunning() && m.mic.isRunning());

    m.mic.power = -5;
    m.tick();
    EXPECT_FLOAT_EQ(m.model.level(), 1.0f);
    m.model.stop();
    EXPECT_FALSE(m.camera.isRunning() || m.mic.isRunning());
    EXPECT_EQ(m.model.level(), 0.0f);
    // An unchanged count proves that the microphone is no longer read at all, not merely that the
    // level is held at zero.
    const int reads = m.mic.reads;
    m.tick(5);
    EXPECT_EQ(m.mic.reads, reads) << "the meter stops with the page";
    EXPECT_EQ(m.model.cameraName(), "Test Camera") << "names and access stay";

    // Closing the page before the devices answered leaves them stopped.
    m.model.start();
    // The answers to start() are still pending here; when settle() delivers them, they must not
    // bring the devices back.
    m.model.stop();
    m.settle();
    EXPECT_FALSE(m.camera.isRunning() || m.mic.isRunning());
}

TEST(MirrorModel, LevelRisesAtOnceAndFallsByAQuarter)
{
    Mirror m;
    m.model.start();
    m.settle();
    m.mic.power = -15; // a target of 0.8
    m.tick();
    EXPECT_FLOAT_EQ(m.model.level(), 0.8f);
    EXPECT_EQ(m.model.soundVerdict(), "Hearing you");
    EXPECT_TRUE(m.model.soundGood());
    m.mic.power = -160;
    // Each tick keeps three quarters of the level: 0.8 × 0.75 = 0.6, then 0.45, then 0.3375.
    // Twenty more at that rate leave about 0.001, hence "Quiet".
    for (const float expected : {0.6f, 0.45f, 0.3375f}) {
        m.tick();
        EXPECT_NEAR(m.model.level(), expected, 1e-6);
    }
    m.tick(20);
    EXPECT_EQ(m.model.soundVerdict(), "Quiet");
    EXPECT_FALSE(m.model.soundGood());
}

TEST(MirrorModel, LightFromTheFramesAndItsVerdicts)
{
    Mirror m;
    m.model.start();
    m.settle();
    EXPECT_DOUBLE_EQ(m.model.brightness(), 0.5);
    m.camera.measure(0.2); // a uniform frame of byte value 51
    // The new frame counts for 0.4 and the old value for 0.6: 0.5 × 0.6 + 0.2 × 0.4 = 0.38. Two
    // black frames then bring it to about 0.137, which is too dark.
    EXPECT_NEAR(m.model.brightness(), 0.38, 1e-9);
    EXPECT_EQ(m.model.lightingVerdict(), "Looks good");
    m.camera.measure(0.0);
    m.camera.measure(0.0);
    EXPECT_EQ(m.model.lightingVerdict(), "Too dark");
    EXPECT_FALSE(m.model.lightingGood());
    for (int i = 0; i < 20; ++i)
        m.camera.measure(1.0);
    EXPECT_EQ(m.model.lightingVerdict(), "Too bright");
}

TEST(MirrorModel, DeniedDevicesAndOpeningSettings)
{
    Mirror m;
    m.camera.startResult = DeviceAccess::Denied;
    m.mic.startResult = DeviceAccess::NoDevice;
    m.model.start();
    m.settle();
    EXPECT_EQ(m.model.camera(), "denied");
    EXPECT_EQ(m.model.cameraPlaceholder(), "Camera access is off");
    EXPECT_EQ(m.model.lightingVerdict(), "—");
    EXPECT_FALSE(m.model.lightingGood());
    EXPECT_DOUBLE_EQ(m.model.brightness(), 0.5) << "no frame, the light keeps its value";
    EXPECT_EQ(m.model.soundVerdict(), "—");
    // A missing microphone gets the same text as a refused one.
    EXPECT_EQ(m.model.soundDetail(), "Access is off");
    // This power filled the meter in the first test; here the microphone never started, so it must
    // have no effect.
    m.mic.power = -5;
    m.tick(3);
    EXPECT_EQ(m.model.level(), 0.0f) << "the meter stays dark";

    m.model.openSettings();
    EXPECT_EQ(m.settings.opened, QList<Platform::SettingsApp::Panel>{Platform::SettingsApp::Panel::Camera});
    EXPECT_TRUE(m.model.settingsHint().isEmpty());
    m.settings.installed = false;
    m.model.openSettings();
    EXPECT_TRUE(m.model.settingsHint().startsWith("No settings application found"));

    // Allowed meanwhile: the next start picks it up.
    m.model.stop();
    m.camera.startResult = DeviceAccess::Granted;
    m.model.start();
    m.settle();
    EXPECT_EQ(m.model.camera(), "granted");
    // The restart clears the hint, although the settings application is still not installed.
    EXPECT_TRUE(m.model.settingsHint().isEmpty());
}

} // namespace
