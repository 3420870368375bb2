/*
 * Plays sound through a real sound server and checks what QtVoiceInput picks up. The fixture
 * builds a loop: paplay plays into a null sink, and a source remapped from that sink's monitor
 * serves as the default input. One test looks at the raw samples and their level, the other passes
 * the samples on to the speech recognizer and expects a command. Both need the event loop to run
 * while sound is playing, and they skip when a tool, model or server they need is absent.
 */
#include "Platform/VoiceInput.h"
#include "Platform/PocketSphinxRecognizer.h"
#include "SoundFixture.h"

#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QMediaDevices>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// Runs pactl and returns its trimmed output, or an empty string on failure. load-module prints the
// index of the new module, which unload-module takes later; a command that prints nothing gives an
// empty string on success too.
QString pactl(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    process.waitForFinished(5000);
    return process.exitCode() == 0 ? QString::fromUtf8(process.readAllStandardOutput()).trimmed() : QString();
}

// The test plays into a null output of its own, away from other tests' sound and volume
// changes; a plain source made from that output's monitor (Qt counts no monitor as an
// input) is the default input, so what paplay plays is what the microphone hears.
class VoiceInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!TestSupport::hasSoundServer())
            GTEST_SKIP() << "no PulseAudio server (./scripts/test starts one)";
        if (QStandardPaths::findExecutable(QStringLiteral("paplay")).isEmpty())
            GTEST_SKIP() << "paplay is not installed";
        m_output = pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                          QStringLiteral("sink_name=quillmere_test_out")});
        ASSERT_FALSE(m_output.isEmpty()) << "the test output could not be made";
        // The sink has to exist before this, because its monitor is the master of the new source.
        m_module = pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                          QStringLiteral("master=quillmere_test_out.monitor"),
                          QStringLiteral("source_name=quillmere_test_mic")});
        ASSERT_FALSE(m_module.isEmpty()) << "the test microphone could not be made";
        // The result is not looked at, since this prints nothing. The wait below shows whether the
        // change took effect.
        pactl({QStringLiteral("set-default-source"), QStringLiteral("quillmere_test_mic")});
        // Any other input would hear other tests' sounds through the runner's sink.
        ASSERT_TRUE(QTest::qWaitFor(
            [] { return QMediaDevices::defaultAudioInput().id() == QByteArrayLiteral("quillmere_test_mic"); }, 10000))
            << "Qt did not follow the new default input";
        ASSERT_TRUE(m_microphone.isAvailable());
    }

    void TearDown() override
    {
        // googletest calls TearDown even after a skip or failure in SetUp, so the player may never
        // have started and either module may be missing. The player goes first, then the source,
        // then the sink it draws from.
        m_player.kill();
        m_player.waitForFinished(5000);
        if (!m_module.isEmpty())
            pactl({QStringLiteral("unload-module"), m_module});
        if (!m_output.isEmpty())
            pactl({QStringLiteral("unload-module"), m_output});
    }

    QString m_output;
    QString m_module;

    // Returns while the sound is still playing. Naming the device keeps the sound in the test's
    // own sink, whatever the default output is.
    void play(const TestSupport::Sound& sound)
    {
        const QString path = m_dir.path() + QStringLiteral("/played.wav");
        ASSERT_TRUE(TestSupport::writeWav(path, sound));
        m_player.start(QStringLiteral("paplay"), {QStringLiteral("--device=quillmere_test_out"), path});
    }

    // Declared before the player, so it is destroyed after it and the folder outlives the process
    // reading from it.
    QTemporaryDir m_dir;
    QProcess m_player;
    Platform::QtVoiceInput m_microphone;
};

} // namespace

TEST_F(VoiceInputTest, HearsWhatPlaysWithItsLevel)
{
    float loudest = 0;
    qsizetype bytes = 0;
    QObject::connect(&m_microphone, &Platform::VoiceInput::samples, &m_microphone,
                     [&](const QByteArray& samples, float level) {
                         bytes += samples.size();
                         // A sample takes two bytes, so an odd size would mean that one was split
                         // between two deliveries.
                         EXPECT_EQ(samples.size() % 2, 0);
                         loudest = std::max(loudest, level);
                     });
    // Listening begins before the sound, so its start is not lost.
    ASSERT_TRUE(m_microphone.start());
    EXPECT_TRUE(m_microphone.isRunning());
    play(TestSupport::tone(440, 10, 48000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loudest > 0.9f; }, 10000)) << "loudest " << loudest;
    EXPECT_GT(bytes, 0);

    m_microphone.stop();
    EXPECT_FALSE(m_microphone.isRunning());
    // Stopping a second time must do no harm.
    m_microphone.stop();
}

TEST_F(VoiceInputTest, FeedsTheRecognizer)
{
    Platform::PocketSphinxRecognizer recognizer;
    if (!recognizer.isAvailable())
        GTEST_SKIP() << "the pocketsphinx English models are not installed";
    std::optional<TestSupport::Sound> words =
        TestSupport::spoken(QStringLiteral("start a timer for five minutes"), 22050);
    if (!words)
        GTEST_SKIP() << "espeak-ng is not installed";
    // With 22050 samples a second, 22050 / 2 adds 11025 zeros.
    words->samples.resize(words->samples.size() + 22050 / 2, 0); // half a second of silence after

    QList<Platform::Recognition> results;
    QObject::connect(&recognizer, &Platform::SpeechRecognizer::recognized, &recognizer,
                     [&](const Platform::Recognition& r) { results.append(r); });
    QObject::connect(&m_microphone, &Platform::VoiceInput::samples, &recognizer,
                     [&](const QByteArray& samples, float) { recognizer.appendAudio(samples); });
    // The recognizer starts before the microphone, so it is ready for the first samples.
    ASSERT_TRUE(recognizer.start(Platform::RecognitionMode::CommandsAndQuestions));
    ASSERT_TRUE(m_microphone.start());
    play(*words);
    // Without this, a paplay that failed to start would look like one that had finished, as both
    // are NotRunning.
    ASSERT_TRUE(m_player.waitForStarted(5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_player.state() == QProcess::NotRunning; }, 20000));
    // The microphone stops first, so no samples follow endAudio().
    m_microphone.stop();
    recognizer.endAudio();
    // Partial results may come earlier; the last one has to be final before it is judged.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !results.isEmpty() && results.last().isFinal; }, 30000));
    EXPECT_TRUE(results.last().isCommand) << qPrintable(results.last().text);
    // The spoken "five" is expected as the digit 5, and ending at "minute" allows singular and
    // plural.
    EXPECT_TRUE(results.last().text.contains(QStringLiteral("timer for 5 minute"))) << qPrintable(results.last().text);
}
