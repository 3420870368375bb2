/*
 * Tests PulseOutputVolume by changing the default sink with pactl and waiting for the object to
 * notice. After start() the first reading counts as a change of output, while later volume and
 * mute changes must only move the level. The second test points it at an address without a server
 * and expects one log line and no reading.
 */
#include "Platform/PulseOutputVolume.h"

#include "LogCount.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Platform::PulseOutputVolume;

// True only if pactl started, ended normally within ten seconds and returned 0.
bool pactl(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), args);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

TEST(PulseOutputVolume, FollowsTheDefaultSinkOfTheSoundServer)
{
    if (!pactl({QStringLiteral("info")}))
        GTEST_SKIP() << "no PulseAudio server";
    // Volume and mute are set before the object exists, so the first reading has known values to
    // be compared with.
    ASSERT_TRUE(pactl({"set-sink-volume", "@DEFAULT_SINK@", "37%"}));
    ASSERT_TRUE(pactl({"set-sink-mute", "@DEFAULT_SINK@", "0"}));

    PulseOutputVolume volume;
    QSignalSpy output(&volume, &Platform::OutputVolume::outputChanged);
    QSignalSpy level(&volume, &Platform::OutputVolume::levelChanged);
    volume.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return volume.current().has_value(); }, 5000));
    EXPECT_EQ(output.size(), 1);
    // The server keeps volume in integer steps, so 37 % need not come back as exactly 0.37.
    EXPECT_NEAR(volume.current()->volume, 0.37, 0.005);
    EXPECT_FALSE(volume.current()->muted);

    ASSERT_TRUE(pactl({"set-sink-volume", "@DEFAULT_SINK@", "64%"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !level.isEmpty(); }, 5000));
    EXPECT_NEAR(volume.current()->volume, 0.64, 0.005);

    ASSERT_TRUE(pactl({"set-sink-mute", "@DEFAULT_SINK@", "1"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return volume.current()->muted; }, 5000));
    // Past 100 % the level stays at the top of the scale.
    ASSERT_TRUE(pactl({"set-sink-volume", "@DEFAULT_SINK@", "150%"}));
    // The sink really stands at 150 %, but the reading is capped, so an exact comparison with 1.0
    // works.
    ASSERT_TRUE(QTest::qWaitFor([&] { return volume.current()->volume == 1.0; }, 5000));
    EXPECT_EQ(output.size(), 1) << "a level change is no change of output";

    pactl({"set-sink-mute", "@DEFAULT_SINK@", "0"});
    pactl({"set-sink-volume", "@DEFAULT_SINK@", "37%"});
}

TEST(PulseOutputVolume, NoServerIsSaidOnceAndNothingBreaks)
{
    const QString line = QStringLiteral("Cannot read the output volume because no sound server answers");
    const int before = Testing::logCount(line);
    PulseOutputVolume volume(QStringLiteral("unix:/nonexistent/quillmere-test/native"));
    QSignalSpy output(&volume, &Platform::OutputVolume::outputChanged);
    volume.start();
    // A repeated start() must not log the failure a second time.
    volume.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Testing::logCount(line) > before; }, 5000));
    EXPECT_EQ(Testing::logCount(line), before + 1);
    EXPECT_FALSE(volume.current());
}

} // namespace
