/*
 * Runs spoken sentences through the whole voice path: synthesised speech goes through a fake
 * microphone into the real recogniser, and VoiceAsk either carries out a command or passes the
 * words to the quick search as a question. speak() plays one sentence and returns once the
 * decision is made, after which the tests look at the timers started, the spoken reply and the
 * search. Listening ends by the fake clock, but recognition takes real time and is waited for.
 */
#include "FakeClock.h"
#include "FakeEventMonitor.h"
#include "FakeSpeech.h"
#include "Features/Search/VoiceAsk.h"
#include "OfflineQuickSearch.h"
#include "Platform/PocketSphinxRecognizer.h"
#include "SoundFixture.h"
#include "TempPrefs.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

// Voice questions with the real recogniser; the microphone plays a recording of espeak-ng
// speaking, a buffer of 1024 samples at a time as a microphone delivers them.
class SpokenCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!recognizer.isAvailable())
            GTEST_SKIP() << "the pocketsphinx English models are not installed";
        if (!TestSupport::spoken(QStringLiteral("test")))
            GTEST_SKIP() << "espeak-ng is not installed";
        prefs.prefs.setVoiceSpeaks(true);
    }

    // A failed ASSERT leaves this helper but not the test that called it, so the tests check sizes
    // before they index.
    void speak(const QString& text)
    {
        std::optional<TestSupport::Sound> sound = TestSupport::spoken(text);
        ASSERT_TRUE(sound);
        sound->samples.resize(sound->samples.size() + 16000 / 2, 0); // half a second of silence after
        voice.start();
        ASSERT_TRUE(voice.listening());
        const QByteArray bytes = sound->bytes();
        // 2048 bytes are 1024 samples of 16 bits. mid() shortens the last piece if the sound does
        // not divide evenly.
        for (qsizetype at = 0; at < bytes.size(); at += 2048)
            microphone.say(bytes.mid(at, 2048), 0.5f);
        // The pause after the words ends the question; the recogniser then decides.
        clock.advance(VoiceAsk::kFirstWordsSeconds);
        ASSERT_FALSE(voice.listening());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !voice.deciding(); }, 60000)) << qPrintable(text);
    }

    Testing::FakeClock clock;
    Testing::TempPrefs prefs;
    Testing::FakeEventMonitor monitor;
    Testing::OfflineQuickSearch quick{clock, prefs.prefs, monitor};
    // Timers started, in seconds.
    QList<double> timers;
    Testing::FakeVoiceInput microphone;
    Platform::PocketSphinxRecognizer recognizer;
    Testing::FakeSpeechOutput speech;
    VoiceAsk voice{{clock,
                    prefs.prefs,
                    quick.search,
                    {{},
                     [this](double s) {
                         timers << s;
                         return true;
                     },
                     {}},
                    [this] {
                        return VoiceAsk::Devices{&microphone, &recognizer, &speech};
                    }}};
};

} // namespace

TEST_F(SpokenCommandTest, ASpokenTimerCommandStartsTheTimer)
{
    speak(QStringLiteral("set a timer for five minutes"));
    // The failure message shows the query, which tells what the recogniser heard. Five minutes
    // reach the timer as 5 * 60 = 300 seconds.
    ASSERT_EQ(timers.size(), 1) << qPrintable(quick.search.query());
    EXPECT_EQ(timers[0], 300);
    ASSERT_FALSE(speech.spoken.isEmpty());
    EXPECT_EQ(speech.spoken.last().text, QStringLiteral("Timer set for 5 minutes."));
}

TEST_F(SpokenCommandTest, UnrelatedSpeechStartsNothing)
{
    for (const QString& text : {QStringLiteral("the weather in paris is lovely in the spring"),
                                QStringLiteral("how tall is the tallest mountain in the world")}) {
        // Both sentences go through the same VoiceAsk, so it must be ready to listen again after a
        // decision.
        speak(text);
        EXPECT_TRUE(timers.isEmpty()) << qPrintable(quick.search.query());
        EXPECT_FALSE(quick.search.answeredQuery().isEmpty()) << "searched as a question: " << qPrintable(text);
    }
}
