/*
 * Plays real tones through a sound server and checks that the level bars follow the chosen
 * player's stream and no other. announce() puts a player and its process ID into the fake player
 * list, and a poll carries that state through the music controller to AudioLevels, which taps the
 * stream of that process. Levels come back through levelsChanged and are gathered in `peak`. Sound
 * runs in real time while polls run on a fake clock, so sound is awaited and polls are stepped.
 */
#include "FakeClock.h"
#include "FakeMediaPlayers.h"
#include "Features/Music/AudioLevels.h"
#include "Features/Music/MusicController.h"
#include "Features/Music/NowPlayingSources.h"
#include "LogCount.h"
#include "Platform/Log.h"
#include "Platform/PulseAudioTaps.h"
#include "SoundFixture.h"
#include "TempPrefs.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

const QString kBus = QStringLiteral("org.mpris.MediaPlayer2.tone");

// paplay playing a long tone on the default output (the test runner's null sink).
class TonePlayer {
public:
    // The frequency is part of the file name, so two players in one directory do not overwrite
    // each other's tone. A started process need not have a stream yet; playsStreamOf() tells when
    // it has.
    TonePlayer(const QString& dir, double frequency)
    {
        const QString path = QStringLiteral("%1/tone-%2.wav").arg(dir).arg(frequency);
        TestSupport::writeWav(path, TestSupport::tone(frequency, 60, 48000));
        m_process.start(QStringLiteral("paplay"), {path});
        m_process.waitForStarted(5000);
    }
    ~TonePlayer() { quit(); }
    qint64 pid() const { return m_process.processId(); }
    // Can run twice, once from a test and again from the destructor, since killing a finished
    // process does nothing. Afterwards pid() returns 0, so a test that still needs the ID has to
    // read it first.
    void quit()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    QProcess m_process;
};

bool playsStreamOf(qint64 pid)
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
    if (!pactl.waitForFinished(5000))
        return false;
    // The closing quote makes the match exact: process 41 does not match an entry for 410.
    return pactl.readAllStandardOutput().contains(QByteArray("application.process.id = \"") + QByteArray::number(pid)
                                                  + '"');
}

class AudioLevelsSoundTest : public ::testing::Test {
protected:
    // A skip leaves SetUp() early and the test body does not run, so nothing is tapped without a
    // server or a player program.
    void SetUp() override
    {
        if (!TestSupport::hasSoundServer())
            GTEST_SKIP() << "no PulseAudio server (./scripts/test starts one)";
        if (QStandardPaths::findExecutable(QStringLiteral("paplay")).isEmpty())
            GTEST_SKIP() << "paplay is not installed";
        levels.start();
        // Keeps the highest level of each band since `peak` was last cleared, so a short dip
        // between two checks does not matter.
        QObject::connect(&levels, &AudioLevels::levelsChanged, &levels, [this] {
            const QList<float> l = levels.levels();
            for (int i = 0; i < AudioLevels::kBands; ++i)
                peak[i] = std::max(peak[i], l[i]);
        });
    }

    // The player on the bus says it plays, from process `pid`; one poll reads it.
    void announce(qint64 pid, Platform::PlaybackStatus status)
    {
        Platform::MediaPlayerState player;
        player.busName = kBus;
        player.pid = pid;
        player.identity = QStringLiteral("Tone");
        player.status = status;
        player.track.title = QStringLiteral("Tone");
        players.setPlayer(player);
        tick();
    }

    void tick()
    {
        QSignalSpy polled(&music, &MusicController::polled);
        clock.advance(MusicController::kPollSeconds);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !polled.isEmpty(); }, 5000));
    }

    // With all bands at zero this returns 0, so tests first check that the expected band has
    // risen.
    std::size_t loudest() const { return std::max_element(peak.begin(), peak.end()) - peak.begin(); }

    Log log{nullptr};
    QTemporaryDir dir;
    Testing::FakeClock clock;
    Testing::FakeMediaPlayers players;
    SystemNowPlayingSources sources{players, nullptr, nullptr, QCoreApplication::applicationPid()};
    MusicController music{clock, MusicController::Wires{&sources, &players, nullptr, nullptr}};
    Testing::TempPrefs prefs;
    Platform::PulseAudioTaps taps;
    // Finds the process through the same fake player list that the polls read, so the ID given to
    // announce() is the one tapped.
    AudioLevels levels{AudioLevels::Collaborators{&music, prefs.prefs, taps, [this](const std::string& id) {
                                                      return AudioLevels::processOf(&players, nullptr, id);
                                                  }}};
    NotchCore::BandLevels peak{};
};

} // namespace

TEST_F(AudioLevelsSoundTest, TheTappedPlayersToneMovesItsBandAndANewPlayTapsAgain)
{
    // The player's tone lights band 3; another program's louder band stays dark, since only
    // the player's own stream is tapped.
    TonePlayer player(dir.path(), 1000);
    TonePlayer other(dir.path(), 3000);
    // Both streams must exist before the player is announced, because a tap that fails is not
    // tried again until the next play.
    ASSERT_TRUE(QTest::qWaitFor([&] { return playsStreamOf(player.pid()) && playsStreamOf(other.pid()); }, 10000));
    announce(player.pid(), Platform::PlaybackStatus::playing);
    ASSERT_TRUE(QTest::qWaitFor([&] { return levels.live() && peak[3] > 0.5f; }, 10000)) << "band 3 " << peak[3];
    EXPECT_EQ(loudest(), 3u);
    EXPECT_LT(peak[4], peak[3] - 0.2f);
    EXPECT_EQ(Testing::logCount(log, QStringLiteral("Audio levels: tapping pid %1").arg(player.pid())), 1);

    // The player's stream goes away: the bars go idle, once, and the polls that still say
    // it plays try nothing.
    player.quit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !levels.tapping(); }, 10000));
    EXPECT_FALSE(levels.live());
    for (int i = 0; i < 3; ++i)
        tick();
    EXPECT_FALSE(levels.tapping());
    EXPECT_EQ(Testing::logCount(log, QStringLiteral("Audio levels unavailable (")), 1);
    EXPECT_EQ(Testing::logCount(log, QStringLiteral("Audio levels: tapping pid")), 1);

    // It plays again (a pause, then play, from a new process): tapped anew, band 2 now.
    TonePlayer again(dir.path(), 550);
    ASSERT_TRUE(QTest::qWaitFor([&] { return playsStreamOf(again.pid()); }, 10000));
    announce(again.pid(), Platform::PlaybackStatus::paused);
    EXPECT_FALSE(levels.tapping());
    // Clears the first player's peaks; its old band 3 could otherwise still win in loudest().
    peak = {};
    announce(again.pid(), Platform::PlaybackStatus::playing);
    ASSERT_TRUE(QTest::qWaitFor([&] { return levels.live() && peak[2] > 0.5f; }, 10000)) << "band 2 " << peak[2];
    EXPECT_EQ(loudest(), 2u);
}
