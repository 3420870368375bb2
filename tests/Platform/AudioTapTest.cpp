/*
 * Checks audio taps in two ways: against a live PulseAudio server with paplay processes as the
 * sound source, and against a fake that is fed by hand. The live tests start players, wait until
 * the server lists their streams, and only then tap them by process id. What comes back is judged
 * by band levels, by the thread the callbacks run on and by the reason given when a tap ends. The
 * remaining tests need no server and cover a dead server address, process ancestry and delivery
 * through ProcessTap.
 */
#include "FakeAudioTaps.h"
#include "Platform/PulseAudioTaps.h"
#include "SoundFixture.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

using Platform::AudioTap;
using Platform::AudioTaps;
using Platform::ProcessTap;
using Platform::PulseAudioTaps;

namespace {

// Whether the sound server has a playback stream of process `pid` (other tests' streams
// come and go meanwhile, so only our own count).
bool playsStreamOf(qint64 pid)
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
    // A pactl that is absent or hangs counts as "not playing", so the caller's polling goes on
    // until its own time limit.
    if (!pactl.waitForFinished(5000))
        return false;
    // The closing quote is part of the search text, so process 12 does not match a stream of
    // process 123.
    return pactl.readAllStandardOutput().contains(QByteArray("application.process.id = \"") + QByteArray::number(pid)
                                                  + '"');
}

// A player of our own: paplay with a long tone on the default output (the test runner's
// null sink).
class TonePlayer {
public:
    TonePlayer(const QString& dir, double frequency)
    {
        // The frequency is part of the file name, so two players sharing a folder do not overwrite
        // each other's tone.
        m_path = QStringLiteral("%1/tone-%2.wav").arg(dir).arg(frequency);
        TestSupport::writeWav(m_path, TestSupport::tone(frequency, 30, 48000));
        // Starting does not wait for the stream to appear on the server, so a test must call
        // waitForStreamsOf() before it taps.
        m_process.start(QStringLiteral("paplay"), {m_path});
    }
    ~TonePlayer()
    {
        // After quit() the process is no longer running, and both calls then return without
        // effect.
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    // QProcess reports 0 once the process has ended, so read this before quit().
    qint64 pid() const { return m_process.processId(); }
    void quit()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    QString m_path;
    QProcess m_process;
};

// The levels of a ProcessTap, each band the largest it reached.
struct Peaks {
    // Starts at zero in each band and only grows, so one quiet delivery does not hide a level
    // reached earlier.
    NotchCore::BandLevels peak{};
    int deliveries = 0;
    void take(const NotchCore::BandLevels& levels)
    {
        ++deliveries;
        for (std::size_t i = 0; i < peak.size(); ++i)
            peak[i] = std::max(peak[i], levels[i]);
    }
};

class AudioTapTest : public ::testing::Test {
protected:
    // A skip here also keeps the test body from running, so the bodies can rely on the server and
    // paplay.
    void SetUp() override
    {
        if (!TestSupport::hasSoundServer())
            GTEST_SKIP() << "no PulseAudio server (./scripts/test starts one)";
        if (QStandardPaths::findExecutable(QStringLiteral("paplay")).isEmpty())
            GTEST_SKIP() << "paplay is not installed";
    }

    static bool waitForStreamsOf(std::initializer_list<const TonePlayer*> players)
    {
        // Each poll runs pactl anew for the players in turn, and the event loop runs between
        // polls.
        return QTest::qWaitFor(
            [&] {
                return std::all_of(players.begin(), players.end(),
                                   [](const TonePlayer* p) { return playsStreamOf(p->pid()); });
            },
            10000);
    }

    QTemporaryDir m_dir;
    PulseAudioTaps m_taps;
};

} // namespace

TEST_F(AudioTapTest, EachPlayersToneLightsItsOwnBand)
{
    TonePlayer low(m_dir.path(), 1000); // band 3
    TonePlayer high(m_dir.path(), 3000); // band 4
    ASSERT_TRUE(waitForStreamsOf({&low, &high}));

    // Both tones play during both rounds. Tapping the 1000 Hz player must light band 3 and leave
    // band 4 at least 0.2 lower, which would fail if the tap heard the whole output instead of one
    // process.
    for (auto [player, band, other] : {std::tuple{&low, 3, 4}, std::tuple{&high, 4, 3}}) {
        ProcessTap tap(m_taps, player->pid());
        Peaks peaks;
        QObject::connect(&tap, &ProcessTap::bands, &tap, [&](const NotchCore::BandLevels& l) { peaks.take(l); });
        QSignalSpy started(&tap, &ProcessTap::started);
        ASSERT_TRUE(QTest::qWaitFor([&] { return peaks.deliveries >= 10; }, 10000)) << "band " << band;
        // Asserted, not just expected, because the next line reads the first entry.
        ASSERT_EQ(started.size(), 1);
        const auto format = started.at(0).at(0).value<Platform::AudioFormat>();
        EXPECT_EQ(format.sampleRate, 48000);
        EXPECT_GT(peaks.peak[band], 0.5f) << "band " << band;
        EXPECT_LT(peaks.peak[other], peaks.peak[band] - 0.2f) << "band " << band;
    }
}

TEST_F(AudioTapTest, RunsOnItsOwnThreadAndEndsWithThePlayer)
{
    TonePlayer player(m_dir.path(), 1000);
    ASSERT_TRUE(waitForStreamsOf({&player}));

    // The callbacks run on another thread and hold shared ownership, so this state stays valid
    // even if a failed assertion leaves the test early. The counter is atomic because this thread
    // polls it while samples come in.
    auto thread = std::make_shared<std::string>();
    auto samples = std::make_shared<std::atomic<long>>(0);
    AudioTaps::Receiver receiver;
    receiver.format = [thread](const Platform::AudioFormat&) {
        char name[32] = {};
        // Asks for the name of the calling thread, which is the one the tap runs its callbacks on.
        pthread_getname_np(pthread_self(), name, sizeof name);
        *thread = name;
    };
    receiver.samples = [samples](const float*, std::size_t count) { *samples += static_cast<long>(count); };
    std::unique_ptr<AudioTap> tap = m_taps.tap(player.pid(), receiver);
    QSignalSpy ended(tap.get(), &AudioTap::ended);
    ASSERT_TRUE(QTest::qWaitFor([&] { return *samples > 48000; }, 10000));
    // pthread names stop at 15 characters.
    EXPECT_EQ(*thread, std::string("quillmere.audiolevels").substr(0, 15));

    player.quit();
    // Waiting runs the event loop, so an end noticed on the tap's thread can still be delivered
    // here.
    ASSERT_TRUE(ended.wait(10000));
    EXPECT_EQ(ended.at(0).at(0).toString(), QStringLiteral("the tapped sound went away"));

    // Stopping is safe more than once, and nothing arrives after it.
    tap->stop();
    const long after = *samples;
    tap->stop();
    EXPECT_EQ(*samples, after);
}

TEST(AudioTap, NoServerEndsTheTap)
{
    // A server address where nothing listens.
    QTemporaryDir dir;
    const QByteArray previous = qgetenv("PULSE_SERVER");
    // Set before the tap is made, so that its connection goes to this address.
    qputenv("PULSE_SERVER", QByteArray("unix:") + dir.path().toUtf8() + "/none");
    PulseAudioTaps taps;
    std::unique_ptr<AudioTap> tap = taps.tap(1, {});
    QSignalSpy ended(tap.get(), &AudioTap::ended);
    EXPECT_TRUE(ended.wait(10000));
    EXPECT_TRUE(ended.at(0).at(0).toString().startsWith(QStringLiteral("no sound server answers")))
        << qPrintable(ended.at(0).at(0).toString());
    // A null value means the variable was not set at all. Unsetting it then, instead of writing an
    // empty value, leaves the environment as later tests expect it.
    if (previous.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", previous);
}

TEST(AudioTap, ProcessAncestry)
{
    const PulseAudioTaps taps;
    const qint64 self = QCoreApplication::applicationPid();
    // A process counts as its own descendant. The checks after it show that the direction matters:
    // this process descends from 1, but 1 does not descend from it.
    EXPECT_TRUE(taps.descendsFrom(self, self));
    EXPECT_TRUE(taps.descendsFrom(self, 1));
    EXPECT_FALSE(taps.descendsFrom(1, self));
    EXPECT_FALSE(taps.descendsFrom(0, 1));
    // A process that is gone belongs to nobody.
    EXPECT_FALSE(taps.descendsFrom(std::numeric_limits<int>::max(), 1));
}

TEST(AudioTap, ProcessTapDeliversLevelsOnTheGuiThreadUntilStopped)
{
    Testing::FakeAudioTaps taps;
    ProcessTap tap(taps, 4242);
    ASSERT_EQ(taps.taps.size(), 1);
    // This plain pointer is good only until tap.stop(). The check after that goes through the
    // list's own pointer, which turns null when the tap is deleted.
    Testing::FakeAudioTap* fake = taps.taps[0];
    EXPECT_EQ(fake->pid, 4242);
    QSignalSpy started(&tap, &ProcessTap::started);
    fake->begin({44100, 2});
    EXPECT_EQ(started.size(), 1);

    // A 3 kHz tone, the same on both channels: band 4.
    std::vector<float> frame(2 * NotchCore::Analyzer::kFrameSize);
    // The samples are interleaved, so i / 2 gives both channels the same moment: entries 0 and 1
    // are time 0, entries 2 and 3 are time 1.
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 3000 * double(i / 2) / 44100));
    QList<NotchCore::BandLevels> received;
    QObject::connect(&tap, &ProcessTap::bands, &tap, [&](const NotchCore::BandLevels& l) { received.append(l); });
    // The analysis runs at most every 30 ms, so frames go on until levels arrive.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Feeding happens inside the polled condition, so every check hands over one more
            // frame.
            fake->feed(frame);
            return !received.isEmpty();
        },
        5000));
    const NotchCore::BandLevels& levels = received.first();
    EXPECT_EQ(std::max_element(levels.begin(), levels.end()) - levels.begin(), 4);

    QSignalSpy ended(&tap, &ProcessTap::ended);
    fake->end(QStringLiteral("the tapped sound went away"));
    EXPECT_EQ(ended.size(), 1);

    tap.stop();
    EXPECT_TRUE(taps.taps[0].isNull()); // the tap is released
}
