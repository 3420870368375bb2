/*
 * Tests PulseAudioStreams against a running PulseAudio server, with paplay as the application that
 * sends audio, and against a server address where nothing listens. The retry timer runs on a
 * FakeClock, so the tests decide when the next attempt is made and can see through pending()
 * whether one is scheduled. The connection itself works in real time, which is why its results are
 * awaited with qWaitFor.
 */
#include "App/Log.h"
#include "FakeClock.h"
#include "Platform/PulseAudioStreams.h"
#include "ToneFixture.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Platform;

namespace {

constexpr int kWaitMs = 10000;

// A missing pactl, a timeout, a crash and an error code all count as no server, so the tests skip
// instead of failing.
bool pulseRunning()
{
    QProcess pactl;
    pactl.start("pactl", {"info"});
    return pactl.waitForFinished(5000) && pactl.exitStatus() == QProcess::NormalExit && pactl.exitCode() == 0;
}

// Returns a copy, so the result stays valid when the list changes; an empty optional means that
// the process has no stream.
std::optional<AudioStream> streamOf(const AudioStreams& streams, qint64 pid)
{
    for (const AudioStream& s : streams.streams()) {
        if (s.pid == pid)
            return s;
    }
    return std::nullopt;
}

TEST(PulseAudioStreams, AStreamAppearsWithItsApplicationAndGoesWithIt)
{
    if (!pulseRunning())
        GTEST_SKIP() << "needs a PulseAudio server (the test runner starts one with a null sink)";
    QTemporaryDir dir;
    ASSERT_TRUE(Testing::writeTone(dir.filePath("tone.wav"), "Tone", "Artist", "Album", 30));
    Testing::FakeClock clock;
    PulseAudioStreams streams(clock);
    QSignalSpy changed(&streams, &AudioStreams::streamsChanged);

    QProcess paplay;
    paplay.start("paplay", {dir.filePath("tone.wav")});
    ASSERT_TRUE(paplay.waitForStarted(5000));
    const qint64 pid = paplay.processId();
    ASSERT_TRUE(QTest::qWaitFor([&] { return streamOf(streams, pid).has_value(); }, kWaitMs));
    const AudioStream stream = *streamOf(streams, pid);
    EXPECT_EQ(stream.appPid, pid);
    // paplay is another name of pacat: the program is the file that runs.
    const QString program = QFileInfo(QStandardPaths::findExecutable("paplay")).canonicalFilePath();
    EXPECT_EQ(stream.program, QFileInfo(program).fileName());
    EXPECT_FALSE(stream.binary.isEmpty());
    EXPECT_FALSE(stream.corked);
    EXPECT_TRUE(streams.isConnected());
    EXPECT_TRUE(streams.sendingApplications().contains(pid));
    EXPECT_FALSE(changed.isEmpty());

    paplay.kill();
    paplay.waitForFinished(5000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !streamOf(streams, pid); }, kWaitMs));
    EXPECT_FALSE(streams.sendingApplications().contains(pid));
}

TEST(PulseAudioStreams, GoesAwaySafelyWhileConnectingOrListing)
{
    if (!pulseRunning())
        GTEST_SKIP() << "needs a PulseAudio server";
    Testing::FakeClock clock;
    // Each object is destroyed right after its constructor returns, before it can have settled.
    for (int i = 0; i < 5; ++i) {
        PulseAudioStreams gone(clock); // stops libpulse's thread mid-connect
    }
    {
        PulseAudioStreams streams(clock);
        ASSERT_TRUE(QTest::qWaitFor([&] { return streams.isConnected(); }, kWaitMs));
    }
    // Lists handed over by the ones gone are dropped with them.
    QCoreApplication::processEvents();
    // A retry left on the clock would outlive its object and later call into it.
    EXPECT_EQ(clock.pending(), 0);
}

TEST(PulseAudioStreams, WithoutAServerSaysSoOnceAndTriesAgainUntilOneAnswers)
{
    const QByteArray saved = qgetenv("PULSE_SERVER");
    // Keeps an unset variable apart from an empty one, so that the right state can be put back.
    const bool hadServer = qEnvironmentVariableIsSet("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/pulse/native");
    Testing::FakeClock clock;
    const qsizetype before = Log::shared().lines().size();
    // Runs pending events first, so that queued log lines are in, then looks only at lines added
    // since the start. The filter text occurs in both the failure line and the recovery line.
    auto lines = [&] {
        QCoreApplication::processEvents();
        return Log::shared().lines().mid(before).filter("applications sending audio");
    };

    PulseAudioStreams streams(clock);
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock.pending() == 1; }, kWaitMs)) << "no retry was scheduled";
    EXPECT_FALSE(streams.isConnected());
    EXPECT_TRUE(streams.streams().isEmpty());
    // Fires the retry, which fails as well and schedules the next one. Two failures must still
    // have left only one line.
    clock.advance(PulseAudioStreams::kRetrySeconds);
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock.pending() == 1; }, kWaitMs));
    ASSERT_EQ(lines().size(), 1) << lines().join('\n').toStdString();
    EXPECT_TRUE(lines()[0].contains("Cannot list the applications sending audio because"));

    // The real address has to be back before the clock moves on, because the next retry should
    // reach a server that answers.
    if (hadServer)
        qputenv("PULSE_SERVER", saved);
    else
        qunsetenv("PULSE_SERVER");
    if (!pulseRunning())
        GTEST_SKIP() << "connecting again needs a PulseAudio server";
    clock.advance(PulseAudioStreams::kRetrySeconds);
    ASSERT_TRUE(QTest::qWaitFor([&] { return streams.isConnected(); }, kWaitMs));
    // The failure line and the recovery line: one for each change of state, however many attempts
    // lay between.
    EXPECT_EQ(lines().size(), 2);
    EXPECT_TRUE(lines().last().contains("Listing the applications sending audio again"));
}

} // namespace
