/*
 * Feeds synthesised speech to PocketSphinxRecognizer and checks what it makes of it. An utterance
 * is start() with a mode, audio in small pieces, then endAudio(); results arrive as signals
 * through the event loop, partial ones first and one final one at the end. The mode decides
 * whether speech that is no command comes back as free text or as an empty result. The tests also
 * cover voice activity, cancelling, and a model folder with nothing in it. The fixture skips them
 * when the models or espeak-ng are not installed.
 */
#include "Platform/PocketSphinxRecognizer.h"
#include "SoundFixture.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Platform::PocketSphinxRecognizer;
using Platform::Recognition;
using Platform::RecognitionMode;

namespace {

class SpeechRecognizerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A temporary recognizer is made only to find out whether the models load.
        if (!PocketSphinxRecognizer(PocketSphinxRecognizer::defaultModelDir()).isAvailable())
            GTEST_SKIP() << "the pocketsphinx English models are not installed";
        if (!TestSupport::spoken(QStringLiteral("test")))
            GTEST_SKIP() << "espeak-ng is not installed";
    }

    // Feeds the spoken text as a microphone would (1024 samples at a time) and returns
    // every result up to and including the final one.
    static QList<Recognition> hear(PocketSphinxRecognizer& recognizer, const QString& text, RecognitionMode mode)
    {
        const std::optional<TestSupport::Sound> sound = TestSupport::spoken(text);
        EXPECT_TRUE(sound.has_value());
        QList<Recognition> results;
        // The lambda writes to the local list, so the connection must not outlive this call; it is
        // cut again before the return. The tests use one recognizer for many phrases, and a
        // connection left over would write to a list that no longer exists.
        QObject::connect(&recognizer, &Platform::SpeechRecognizer::recognized, &recognizer,
                         [&](const Recognition& r) { results.append(r); });
        EXPECT_TRUE(recognizer.start(mode));
        const QByteArray bytes = sound->bytes();
        // 2048 bytes are 1024 samples of 16 bits. The last piece may be shorter: 5000 bytes go in
        // as 2048, 2048 and 904.
        for (qsizetype at = 0; at < bytes.size(); at += 2048)
            recognizer.appendAudio(bytes.mid(at, 2048));
        recognizer.endAudio();
        // A timeout is reported but does not stop the function, so callers still check that the
        // list is not empty before using its last entry.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !results.isEmpty() && results.last().isFinal; }, 60000))
            << qPrintable(text);
        QObject::disconnect(&recognizer, &Platform::SpeechRecognizer::recognized, &recognizer, nullptr);
        return results;
    }
};

} // namespace

TEST_F(SpeechRecognizerTest, HearsCommands)
{
    struct Case {
        const char* spoken;
        const char* heard; // the command as text, numbers as digits
    };
    // The text only has to be contained in the result, so leading words may differ and "5 minute"
    // also matches "5 minutes". Both timer phrases share one expected text for that reason.
    const Case cases[] = {
        {"start a timer for five minutes", "timer for 5 minute"},
        {"set a timer for five minutes", "timer for 5 minute"},
        {"remind me in an hour", "remind me in an hour"},
        {"skip this one", "skip this one"},
        {"pause", "pause"},
        {"resume music", "resume"},
        {"what is playing", "what is playing"},
        {"pause the music", "pause the music"},
        {"go back", "go back"},
    };
    // One recognizer hears all the phrases, so something left over from one would show up in the
    // next.
    PocketSphinxRecognizer recognizer;
    for (const Case& c : cases) {
        const QList<Recognition> results =
            hear(recognizer, QString::fromUtf8(c.spoken), RecognitionMode::CommandsAndQuestions);
        ASSERT_FALSE(results.isEmpty());
        const Recognition final = results.last();
        EXPECT_TRUE(final.isCommand) << c.spoken << " heard as " << qPrintable(final.text);
        EXPECT_TRUE(final.text.contains(QString::fromUtf8(c.heard)))
            << c.spoken << " heard as " << qPrintable(final.text);
        // hear() stops at a final result, so this makes sure that everything before it was
        // partial.
        EXPECT_EQ(std::count_if(results.begin(), results.end(), [](const Recognition& r) { return r.isFinal; }), 1);
    }
}

TEST_F(SpeechRecognizerTest, OtherSpeechNeverBecomesACommand)
{
    PocketSphinxRecognizer recognizer;
    // Several phrases sit close to real commands: "play the music" beside "pause the music",
    // "remind me to buy milk" beside "remind me in an hour". They must not be bent into the
    // nearest command.
    for (const char* spoken : {"the weather in paris is lovely today", "what is the capital of france",
                               "tell me a joke about cats", "how tall is mount everest", "play the music",
                               "remind me to buy milk", "set the table for dinner", "what time is it in tokyo"}) {
        const QList<Recognition> results =
            hear(recognizer, QString::fromUtf8(spoken), RecognitionMode::CommandsAndQuestions);
        ASSERT_FALSE(results.isEmpty());
        EXPECT_FALSE(results.last().isCommand) << spoken << " heard as " << qPrintable(results.last().text);
        // Free text comes back for the question, with partial results on the way.
        EXPECT_FALSE(results.last().text.isEmpty()) << spoken;
        // At least one partial result besides the final one.
        EXPECT_GE(results.size(), 2) << spoken;
    }

    // Asked for commands only, other speech gives an empty final result.
    const QList<Recognition> results =
        hear(recognizer, QStringLiteral("tell me a joke about cats"), RecognitionMode::Commands);
    ASSERT_FALSE(results.isEmpty());
    // The same joke gave free text in the other mode. Here the result is empty, final and not a
    // command, so the caller still learns that the utterance is over.
    EXPECT_EQ(results.last(), (Recognition{QString(), true, false}));
}

TEST_F(SpeechRecognizerTest, VoiceActivityAndCancel)
{
    PocketSphinxRecognizer recognizer;
    QSignalSpy started(&recognizer, &Platform::SpeechRecognizer::speechStarted);
    QSignalSpy ended(&recognizer, &Platform::SpeechRecognizer::speechEnded);
    QSignalSpy results(&recognizer, &Platform::SpeechRecognizer::recognized);
    std::optional<TestSupport::Sound> sound = TestSupport::spoken(QStringLiteral("what is playing"));
    ASSERT_TRUE(sound);
    // At 16000 samples a second this adds one second of zeros. The detector needs the quiet to
    // notice the end of the words while audio is still coming in.
    sound->samples.resize(sound->samples.size() + 16000, 0); // a second of silence after the words
    const QByteArray bytes = sound->bytes();

    // The detector hears the words begin and end.
    ASSERT_TRUE(recognizer.start(RecognitionMode::Questions));
    for (qsizetype at = 0; at < bytes.size(); at += 2048)
        recognizer.appendAudio(bytes.mid(at, 2048));
    recognizer.endAudio();
    // The spy keeps each signal's arguments as QVariants, so the result has to be unpacked before
    // its final flag can be read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !results.isEmpty() && results.last().at(0).value<Recognition>().isFinal; },
                                30000));
    // One begin and one end for the whole phrase: the short gaps between its words must not split
    // it.
    EXPECT_EQ(started.size(), 1);
    EXPECT_EQ(ended.size(), 1);

    // Nothing of a cancelled utterance arrives, even what is already on its way: the
    // next (empty) utterance brings its own final result and nothing else.
    ASSERT_TRUE(recognizer.start(RecognitionMode::Questions));
    for (qsizetype at = 0; at < bytes.size(); at += 2048)
        recognizer.appendAudio(bytes.mid(at, 2048));
    recognizer.cancel();
    // Ending the audio after a cancel must not bring a final result for the cancelled utterance.
    recognizer.endAudio();
    // The event loop has not run since the audio went in, so results still on their way are not in
    // this count and would show up below as extra ones.
    const qsizetype before = results.size();
    ASSERT_TRUE(recognizer.start(RecognitionMode::Commands));
    // Ending without any audio still gives a final result, which is what the wait below relies on.
    recognizer.endAudio();
    ASSERT_TRUE(QTest::qWaitFor([&] { return results.size() > before; }, 30000));
    ASSERT_EQ(results.size(), before + 1);
    // Comparing the content matters as well as the count: a late result of the cancelled words
    // could be the one that arrived, but it would not be empty.
    EXPECT_EQ(results.last().at(0).value<Recognition>(), (Recognition{QString(), true, false}));
}

TEST(SpeechRecognizer, MissingModelsMeanUnavailable)
{
    QTemporaryDir empty;
    PocketSphinxRecognizer recognizer(empty.path());
    EXPECT_FALSE(recognizer.isAvailable());
    // Without models start() refuses with false, so a caller need not ask isAvailable() first.
    EXPECT_FALSE(recognizer.start(RecognitionMode::Commands));
}
