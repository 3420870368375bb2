// The pronouncer over recorded speech and recordings: what each call plays or speaks, and
// when `speaking` goes back to false.

#include "Features/Search/Pronouncer.h"

#include "FakeSpeech.h"

#include <gtest/gtest.h>

namespace {

class PronouncerTest : public ::testing::Test {
protected:
    Testing::FakeSpeechOutput speech;
    Testing::FakeRecordingPlayer recordings;
    // The pronouncer gets functions that return the fakes. The fakes are declared above it, so
    // they are still alive when it is destroyed.
    Pronouncer voice{{[this]() -> Platform::SpeechOutput& { return speech; },
                      [this]() -> Platform::RecordingPlayer& { return recordings; }}};
    const QUrl recording{QStringLiteral("https://example.org/cat-us.mp3")};
};

TEST_F(PronouncerTest, ARecordingPlaysAndAPressAgainRestartsIt)
{
    voice.say(QStringLiteral("cat"), recording, QStringLiteral("en-US"));
    EXPECT_TRUE(voice.speaking());
    // Pressed while the first play is still running: the same address goes to the player a second
    // time, and a single end() is then enough to clear `speaking`.
    voice.say(QStringLiteral("cat"), recording, QStringLiteral("en-US"));
    EXPECT_EQ(recordings.played, (QList<QUrl>{recording, recording}));
    EXPECT_TRUE(speech.spoken.isEmpty());
    EXPECT_TRUE(voice.speaking());
    recordings.end();
    EXPECT_FALSE(voice.speaking());
}

TEST_F(PronouncerTest, SpeechCutsOffARecordingAndEndsWithTheUtterance)
{
    voice.say(QStringLiteral("cat"), recording, QStringLiteral("en-US"));
    // An empty address selects speech. The recording from the line before is still playing and has
    // to be paused, or both would sound at once.
    voice.say(QStringLiteral("buenos días"), {}, QStringLiteral("es"));
    EXPECT_TRUE(recordings.paused);
    ASSERT_EQ(speech.spoken.size(), 1);
    EXPECT_EQ(speech.spoken[0].language, QStringLiteral("es"));
    EXPECT_TRUE(voice.speaking());
    speech.end(true);
    EXPECT_FALSE(voice.speaking());
}

TEST_F(PronouncerTest, OnlyTheCurrentEndClearsSpeaking)
{
    // A replaced utterance ends as cancelled: the new one still speaks.
    voice.say(QStringLiteral("one"), {}, QStringLiteral("en-US"));
    voice.say(QStringLiteral("two"), {}, QStringLiteral("en-US"));
    EXPECT_TRUE(voice.speaking());
    // A recording that cannot play never ends.
    voice.say(QStringLiteral("cat"), recording, QStringLiteral("en-US"));
    recordings.fail(QStringLiteral("no decoder"));
    EXPECT_TRUE(voice.speaking());
}

TEST_F(PronouncerTest, NoRecordingOrANonWebOneSpeaksTheWordInUsEnglish)
{
    struct Case {
        const char* what;
        QUrl recording;
    };
    // A file address is turned down just as an empty one is: either way the word is spoken, and
    // `played` is still empty after the loop.
    const Case cases[] = {{"none", {}}, {"a local file", QUrl(QStringLiteral("file:///etc/hostname"))}};
    for (const Case& c : cases) {
        // The fake keeps what it was told to speak, so it is emptied for each case; the size of 1
        // then counts this case alone.
        speech.spoken.clear();
        voice.say(QStringLiteral("cat"), c.recording, QStringLiteral("en-US"));
        ASSERT_EQ(speech.spoken.size(), 1) << c.what;
        EXPECT_EQ(speech.spoken[0].text, QStringLiteral("cat"));
        EXPECT_EQ(speech.spoken[0].language, QStringLiteral("en-US"));
    }
    EXPECT_TRUE(recordings.played.isEmpty());
    // Without a speech service nothing is heard, and nothing stays lit.
    speech.available = false;
    // The last utterance of the loop was never ended, so this call must itself bring `speaking`
    // back to false.
    voice.say(QStringLiteral("cat"), {}, QStringLiteral("en-US"));
    EXPECT_FALSE(voice.speaking());
}

} // namespace
