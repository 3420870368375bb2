/*
 * Tests speech through speech-dispatcher and the playback of a recorded file. Choosing a voice
 * language is a plain function and is checked as a table; the rest is asynchronous, so signal
 * spies wait for the ending and compare its id with the one speak() or play() returned. Tests that
 * make sound skip when there is no sound server, or no speech-dispatcher where they need it. The
 * test for a missing service points at a socket that does not exist and so needs neither.
 */
#include "Platform/Log.h"
#include "Platform/QtRecordingPlayer.h"
#include "Platform/SpeechDispatcherOutput.h"
#include "SoundFixture.h"
#include "SpeechService.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Platform::SpeechDispatcherOutput;
using Platform::SpeechOutput;

TEST(SpeechOutput, ChoosesTheVoiceLanguage)
{
    // The order matters: pt-BR stands before plain pt, and en-GB before en-US, so the cases below
    // can tell a preferred voice from one that merely comes first.
    const QStringList voices{QStringLiteral("en-GB"), QStringLiteral("en-US"), QStringLiteral("pt-BR"),
                             QStringLiteral("pt"), QStringLiteral("de")};
    struct Case {
        const char* asked;
        const char* chosen;
    };
    // An exact match ignores case and takes an underscore for a hyphen. Failing that, a voice of
    // the same language is taken: pt-PT gives pt-BR, de-AT gives de. With no such voice, or
    // nothing asked, it is en-US, although en-GB is listed earlier.
    const Case cases[] = {
        {"en-US", "en-US"}, {"en_GB", "en-GB"}, {"pt-BR", "pt-BR"}, {"pt_br", "pt-BR"},
        {"pt-PT", "pt-BR"}, {"de-AT", "de"},    {"xx-YY", "en-US"}, {"", "en-US"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpeechOutput::chooseLanguage(QString::fromUtf8(c.asked), voices), QString::fromUtf8(c.chosen))
            << c.asked;
    // Without en-US in the list another English voice serves; with no voices at all the answer is
    // empty.
    EXPECT_EQ(SpeechOutput::chooseLanguage(QStringLiteral("fr"), {QStringLiteral("en-GB")}), QStringLiteral("en-GB"));
    EXPECT_EQ(SpeechOutput::chooseLanguage(QStringLiteral("fr"), {}), QString());
}

TEST(SpeechOutput, WithoutTheServiceNothingIsSpokenAndOneLineIsLogged)
{
    Log log{nullptr};
    QTemporaryDir dir;
    // The folder is new and empty, so nothing listens at this socket path.
    SpeechDispatcherOutput speech({QStringLiteral("unix_socket:") + dir.path() + QStringLiteral("/none"), false});
    QSignalSpy cancelled(&speech, &SpeechOutput::cancelled);
    QSignalSpy finished(&speech, &SpeechOutput::finished);
    // Lines logged before this point are cut off later, so only those of the two attempts are
    // counted.
    const qsizetype before = log.lines().size();

    const int first = speech.speak(QStringLiteral("hello"), QStringLiteral("en-US"));
    EXPECT_GT(first, 0);
    // speak() returns an id and counts as speaking at once, before it is known whether the service
    // can be reached. The failure comes later as cancelled with that id.
    EXPECT_TRUE(speech.isSpeaking());
    ASSERT_TRUE(cancelled.wait(10000));
    EXPECT_EQ(cancelled.at(0).at(0).toInt(), first);
    EXPECT_FALSE(speech.isSpeaking());
    EXPECT_FALSE(speech.isAvailable());

    // A second try asks again, but says so only once.
    speech.speak(QStringLiteral("hello again"), QStringLiteral("en-US"));
    // Waits for the count instead of the next signal, which also works if the signal has already
    // come.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cancelled.size() == 2; }, 10000));
    EXPECT_EQ(finished.size(), 0);
    const QStringList lines = log.lines().mid(before);
    EXPECT_EQ(lines.filter(QStringLiteral("Cannot speak because speech-dispatcher is not available")).size(), 1)
        << qPrintable(lines.join(QLatin1Char('\n')));
}

TEST(SpeechOutput, SpeaksThroughSpeechDispatcher)
{
    if (QStandardPaths::findExecutable(QStringLiteral("speech-dispatcher")).isEmpty())
        GTEST_SKIP() << "speech-dispatcher is not installed";
    if (!TestSupport::hasSoundServer())
        GTEST_SKIP() << "no PulseAudio server (./scripts/test starts one)";
    QTemporaryDir dir;
    Testing::SpeechService service(dir.path());
    ASSERT_TRUE(service.ready());

    // The service answers once its voice modules are loaded, which takes a while on a
    // busy machine: ask until it does.
    std::unique_ptr<SpeechDispatcherOutput> made;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Each try replaces the output with a new one and gives it five seconds, within a
            // minute in all. The spy belongs to one try and is gone before the next replaces the
            // object it watches.
            made = std::make_unique<SpeechDispatcherOutput>(SpeechDispatcherOutput::Options{service.address(), false});
            QSignalSpy available(made.get(), &SpeechOutput::availableChanged);
            return available.wait(5000) && made->isAvailable();
        },
        60000));
    SpeechDispatcherOutput& speech = *made;
    // The spies are made on the output that answered and before anything is spoken, so the counts
    // below start at zero.
    QSignalSpy finished(&speech, &SpeechOutput::finished);
    QSignalSpy cancelled(&speech, &SpeechOutput::cancelled);

    const int first = speech.speak(QStringLiteral("Hello there."), QStringLiteral("en_US"));
    EXPECT_TRUE(speech.isSpeaking());
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(finished.at(0).at(0).toInt(), first);
    EXPECT_FALSE(speech.isSpeaking());

    // A new utterance cuts off the one being spoken: the first ends cancelled, only the
    // second finishes.
    const int longOne = speech.speak(
        QStringLiteral("This is a rather long sentence that will not be heard to its end."), QStringLiteral("en-GB"));
    // No voice matches xx-YY, yet the text is still spoken to its end, with a voice chosen as a
    // fallback.
    const int shortOne = speech.speak(QStringLiteral("Stop."), QStringLiteral("xx-YY"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 2; }, 60000));
    // Index 0 is the greeting from above, so the second entry has to be the short sentence.
    EXPECT_EQ(finished.at(1).at(0).toInt(), shortOne);
    ASSERT_EQ(cancelled.size(), 1);
    EXPECT_EQ(cancelled.at(0).at(0).toInt(), longOne);

    // Stopping ends it at once.
    const int stopped = speech.speak(QStringLiteral("Another long sentence that is stopped."), QStringLiteral("en-US"));
    // No event loop runs between stop() and the checks, so cancelled has to be emitted from within
    // stop() itself.
    speech.stop();
    EXPECT_FALSE(speech.isSpeaking());
    EXPECT_EQ(cancelled.last().at(0).toInt(), stopped);
}

TEST(RecordingPlayer, PlaysToTheEndAndRestarts)
{
    if (!TestSupport::hasSoundServer())
        GTEST_SKIP() << "no PulseAudio server (./scripts/test starts one)";
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/word.wav");
    ASSERT_TRUE(TestSupport::writeWav(path, TestSupport::tone(440, 0.4, 44100)));

    Platform::QtRecordingPlayer player;
    QSignalSpy ended(&player, &Platform::RecordingPlayer::playedToEnd);
    QSignalSpy failed(&player, &Platform::RecordingPlayer::failed);
    const int first = player.play(QUrl::fromLocalFile(path));
    const int again = player.play(QUrl::fromLocalFile(path)); // pressed twice: starts anew
    ASSERT_TRUE(ended.wait(15000));
    EXPECT_EQ(ended.size(), 1);
    // Each play has its own id. Only the second one may report the end; the replaced one must stay
    // silent.
    EXPECT_EQ(ended.at(0).at(0).toInt(), again);
    EXPECT_NE(first, again);

    const int missing = player.play(QUrl::fromLocalFile(dir.path() + QStringLiteral("/missing.wav")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failed.isEmpty(); }, 15000));
    EXPECT_EQ(failed.at(0).at(0).toInt(), missing);
    // Checked once more after the further waiting: neither the replaced play nor the missing file
    // has reported an end.
    EXPECT_EQ(ended.size(), 1);
}
