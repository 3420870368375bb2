// The pronouncer over the desktop's speech service: a speech-dispatcher of the test's own
// speaking with espeak-ng to the test runner's null sink.

#include "Features/Search/Pronouncer.h"
#include "Platform/SpeechDispatcherOutput.h"

#include "FakeSpeech.h"
#include "SoundFixture.h"
#include "SpeechService.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

TEST(PronouncerSpeech, SpeakingLastsUntilTheCurrentUtteranceIsHeard)
{
    if (QStandardPaths::findExecutable(QStringLiteral("speech-dispatcher")).isEmpty())
        GTEST_SKIP() << "speech-dispatcher is not installed";
    if (!TestSupport::hasSoundServer())
        GTEST_SKIP() << "no PulseAudio server (./scripts/test starts one)";
    QTemporaryDir dir;
    Testing::SpeechService service(dir.path());
    ASSERT_TRUE(service.ready());
    // The service answers once its voice modules are loaded: ask until it does.
    std::unique_ptr<Platform::SpeechDispatcherOutput> speech;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            speech = std::make_unique<Platform::SpeechDispatcherOutput>(
                Platform::SpeechDispatcherOutput::Options{service.address(), false});
            QSignalSpy available(speech.get(), &Platform::SpeechOutput::availableChanged);
            return available.wait(5000) && speech->isAvailable();
        },
        60000));
    Testing::FakeRecordingPlayer recordings;
    Pronouncer voice{{[&]() -> Platform::SpeechOutput& { return *speech; },
                      [&]() -> Platform::RecordingPlayer& { return recordings; }}};

    voice.say(QStringLiteral("Serendipity."), {}, QStringLiteral("en-US"));
    EXPECT_TRUE(voice.speaking());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !voice.speaking(); }, 60000));

    // A translation cut off by the next one: only the end of the second clears the flag.
    QSignalSpy cancelled(speech.get(), &Platform::SpeechOutput::cancelled);
    bool speakingWhenCutOff = false;
    QObject::connect(speech.get(), &Platform::SpeechOutput::cancelled, &voice,
                     [&] { speakingWhenCutOff = voice.speaking(); });
    voice.say(QStringLiteral("Esta es una frase bastante larga que no se oirá hasta el final."), {},
              QStringLiteral("es"));
    voice.say(QStringLiteral("Hola."), {}, QStringLiteral("es"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !voice.speaking(); }, 60000));
    EXPECT_EQ(cancelled.size(), 1);
    EXPECT_TRUE(speakingWhenCutOff);
}
