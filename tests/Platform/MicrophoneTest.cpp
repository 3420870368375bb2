#include "Platform/QtMicrophone.h"

#include "LogCount.h"
#include "ToneFixture.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Platform::DeviceAccess;
using Platform::QtMicrophone;

constexpr int kWaitMs = 10000;

QString pactl(const QStringList& args, bool* ok = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), args);
    const bool done =
        process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (ok)
        *ok = done;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// A sink of the test's own, heard through a microphone made from its monitor and made the
// server's default input; both go when the test ends. The runner's sink stays untouched, so
// tests that change its volume cannot disturb this one.
class TestMicrophone {
public:
    TestMicrophone()
    {
        bool ok = false;
        m_sink = pactl({"load-module", "module-null-sink", "sink_name=quillmere_mic_test"}, &ok);
        if (!ok)
            return;
        m_source = pactl({"load-module", "module-remap-source", "source_name=quillmere_mic_test_in",
                          "master=quillmere_mic_test.monitor"},
                         &ok);
        if (!ok)
            return;
        m_previous = pactl({"get-default-source"});
        pactl({"set-default-source", "quillmere_mic_test_in"}, &m_ready);
    }
    ~TestMicrophone()
    {
        if (!m_previous.isEmpty())
            pactl({"set-default-source", m_previous});
        if (!m_source.isEmpty())
            pactl({"unload-module", m_source});
        if (!m_sink.isEmpty())
            pactl({"unload-module", m_sink});
    }
    bool ready() const { return m_ready; }

private:
    QString m_sink, m_source, m_previous;
    bool m_ready = false;
};

TEST(QtMicrophone, WithoutAnInputStartSaysNoDeviceLoggedOnce)
{
    Log log{nullptr};
    // The test session's sound server has only a null sink; Qt does not count a sink's monitor
    // as a microphone.
    if (!QMediaDevices::audioInputs().isEmpty())
        GTEST_SKIP() << "this machine has a microphone";
    const QString line = "Cannot hear the microphone because no microphone is connected";
    const int before = Testing::logCount(log, line);
    QtMicrophone mic;
    QSignalSpy determined(&mic, &Platform::Microphone::accessDetermined);
    for (int round = 1; round <= 2; ++round) {
        mic.start();
        EXPECT_EQ(determined.size(), round - 1) << "answered inside start()";
        ASSERT_TRUE(QTest::qWaitFor([&] { return determined.size() == round; }, kWaitMs));
        EXPECT_EQ(mic.access(), DeviceAccess::NoDevice);
        EXPECT_FALSE(mic.isRunning());
        EXPECT_EQ(mic.readPower(), NotchCore::MirrorMeter::kSilenceDb);
        mic.stop();
    }
    EXPECT_EQ(Testing::logCount(log, line), before + 1);
}

TEST(QtMicrophone, ATonePlayedIntoTheInputRaisesThePower)
{
    bool server = false;
    pactl({"info"}, &server);
    if (!server)
        GTEST_SKIP() << "needs a PulseAudio server (the test runner starts one with a null sink)";
    QtMicrophone mic;
    QSignalSpy listChanged(&mic, &Platform::Microphone::devicesChanged);
    TestMicrophone input;
    ASSERT_TRUE(input.ready());
    ASSERT_TRUE(
        QTest::qWaitFor([] { return QMediaDevices::defaultAudioInput().id() == "quillmere_mic_test_in"; }, kWaitMs))
        << "Qt did not follow the new default input";

    QSignalSpy determined(&mic, &Platform::Microphone::accessDetermined);
    mic.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !determined.isEmpty(); }, kWaitMs));
    ASSERT_EQ(mic.access(), DeviceAccess::Granted);
    EXPECT_TRUE(mic.isRunning());
    EXPECT_FALSE(mic.deviceName().isEmpty());
    // Qt 6.4 does not tell of new inputs on PulseAudio; a start reads the list afresh.
    EXPECT_FALSE(listChanged.isEmpty());
    const auto devices = mic.devices();
    EXPECT_TRUE(std::any_of(devices.begin(), devices.end(), [](const Platform::CaptureDevice& device) {
        return device.id == "quillmere_mic_test_in" && device.isDefault;
    }));

    // Read as the mirror reads it: a power reading and a step of the level meter at a time.
    float level = 0;
    double power = NotchCore::MirrorMeter::kSilenceDb;
    auto tick = [&] {
        power = mic.readPower();
        level = NotchCore::MirrorMeter::nextLevel(level, NotchCore::MirrorMeter::levelTarget(float(power)));
    };
    tick();
    EXPECT_LT(power, -100.0) << "nothing plays into the input yet";
    EXPECT_EQ(level, 0.0f);

    QTemporaryDir dir;
    const QString tone = dir.filePath("tone.wav");
    ASSERT_TRUE(Testing::writeTone(tone, "Tone", "Test", "Test", 20));
    QProcess player;
    player.start("paplay", {"--device=quillmere_mic_test", tone});
    ASSERT_TRUE(player.waitForStarted(5000));
    // The fixture's tone peaks at 8000 of 32768: about −15 dB of full scale as a sine's RMS,
    // which the meter shows at about 0.8.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            tick();
            return power > -25.0;
        },
        kWaitMs))
        << power;
    EXPECT_LT(power, -9.0);
    EXPECT_GT(level, 0.6f);
    player.kill();
    player.waitForFinished(5000);

    // The sink plays silence again: the power drops to the floor and the level falls away.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            tick();
            return power < -100.0 && level < 0.01f;
        },
        kWaitMs))
        << power << " " << level;

    mic.stop();
    EXPECT_FALSE(mic.isRunning());
    EXPECT_EQ(mic.readPower(), NotchCore::MirrorMeter::kSilenceDb);
}

} // namespace
