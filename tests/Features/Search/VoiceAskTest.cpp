/*
 * Drives VoiceAsk from the first heard word to the spoken reply, with fakes for the clock, the
 * devices and the web but a real QuickSearch behind it. A test starts listening, feeds words
 * through the fake recogniser, moves the clock over the pause and gives the final result. From
 * there a command acts through the fixture's callbacks, and other speech is searched. The
 * calculator and the commands reply inside the final result, while provider answers need turns of
 * the event loop.
 */
#include "Features/Search/VoiceAsk.h"
#include "FakeClock.h"
#include "FakeEventMonitor.h"
#include "FakeSecretStore.h"
#include "FakeSpeech.h"
#include "FakeWebClient.h"
#include "Features/Search/AnswerProviders.h"
#include "Features/Search/QuickSearch.h"
#include "Platform/KeyFile.h"
#include "TempPrefs.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Platform::RecognitionMode;

namespace {

// Every provider answers nothing on a later turn, except the dictionary, which waits for
// the test.
class HeldDictionary final : public AnswerProviders {
public:
    // The empty answer is queued on the caller's object, so Qt drops it if that object is
    // destroyed first.
    void currency(const QString&, QObject* c, std::function<void(std::optional<NotchCore::Conversion>)> d) override
    {
        QMetaObject::invokeMethod(
            c, [d] { d(std::nullopt); }, Qt::QueuedConnection);
    }
    void translate(const NotchCore::TranslationRequest&, QObject* c,
                   std::function<void(std::optional<NotchCore::SmartAnswers::Translation>)> d) override
    {
        QMetaObject::invokeMethod(
            c, [d] { d(std::nullopt); }, Qt::QueuedConnection);
    }
    // Keeps the callback and answers nothing by itself. A second question overwrites the callback
    // of the first.
    void define(const QString&, QObject*, std::function<void(std::optional<NotchCore::DictEntry>)> d) override
    {
        defined = std::move(d);
    }
    void webAnswer(const QString&, const QString&, QObject* c, std::function<void(WebOutcome)> d) override
    {
        QMetaObject::invokeMethod(
            c, [d] { d({}); }, Qt::QueuedConnection);
    }
    void encyclopedia(const QString&, QObject* c, std::function<void(std::optional<NotchCore::WikiSummary>)> d) override
    {
        QMetaObject::invokeMethod(
            c, [d] { d(std::nullopt); }, Qt::QueuedConnection);
    }
    void ai(const QString&, QObject* c, std::function<void(bool)> d) override
    {
        QMetaObject::invokeMethod(
            c, [d] { d(false); }, Qt::QueuedConnection);
    }

    // Tests poll this to learn that a question has reached the dictionary. They empty it again
    // before the next question, or the next wait would end on the old callback.
    std::function<void(std::optional<NotchCore::DictEntry>)> defined;
};

class VoiceAskTest : public ::testing::Test {
protected:
    // The body runs after the members are built, so VoiceAsk already exists when speaking is
    // switched on and has to notice the change.
    VoiceAskTest() { prefs.prefs.setVoiceSpeaks(true); }

    // One spoken question: words heard, a pause, then the recogniser's final result.
    void ask(const QString& words, bool isCommand = false)
    {
        voice.start();
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(voice.listening());
        recognizer.hear(words);
        clock.advance(VoiceAsk::kPauseSeconds);
        // The pause ends listening, but nothing is acted on until the final result, which alone
        // carries the command flag.
        ASSERT_TRUE(voice.deciding());
        recognizer.hear(words, true, isCommand);
    }
    // Gives the texts in order, so comparing the whole list also catches a reply said twice.
    QStringList spoken() const
    {
        QStringList texts;
        for (const auto& u : speech.spoken)
            texts << u.text;
        return texts;
    }

    // The order of these members matters: `search` is built from the ones above it, and `voice`
    // from `search` and the recorders and devices above it. Destruction runs the other way round.
    Testing::FakeClock clock;
    Testing::TempPrefs prefs;
    Testing::FakeEventMonitor monitor;
    Testing::FakeWebClient web;
    Testing::FakeSecretStore secrets;
    QTemporaryDir keyFolder;
    Platform::KeyFile keys{secrets, keyFolder.path()};
    HeldDictionary providers;
    QList<QUrl> opened;
    QuickSearch search{{clock, prefs.prefs, monitor, web, {}, keys, providers, [this](const QUrl& url) {
                            opened << url;
                            return true;
                        }}};
    // What the commands did: timers started (seconds), playback commands sent.
    QList<double> timers;
    // Handed over afresh at each call, so a test can change it between two questions.
    NotchCore::VoiceCommands::Playback playback;
    QList<NotchCore::VoiceCommands::Command::Kind> transport;
    Testing::FakeVoiceInput microphone;
    Testing::FakeSpeechRecognizer recognizer;
    Testing::FakeSpeechOutput speech;
    // The devices are lent as plain pointers to fixture members, so the fixture keeps owning them.
    VoiceAsk voice{{clock,
                    prefs.prefs,
                    search,
                    {[this] { return playback; },
                     [this](double s) {
                         timers << s;
                         return true;
                     },
                     [this](NotchCore::VoiceCommands::Command::Kind k) { transport << k; }},
                    [this] {
                        return VoiceAsk::Devices{&microphone, &recognizer, &speech};
                    }}};
};

} // namespace

TEST_F(VoiceAskTest, SilenceFromTheStartEndsTheQuestionWithNothingDone)
{
    // Old text in the field shows that start() clears it.
    search.setQuery(QStringLiteral("old words"));
    voice.start();
    EXPECT_TRUE(voice.listening());
    EXPECT_TRUE(microphone.running);
    EXPECT_EQ(recognizer.modes, QList<RecognitionMode>{RecognitionMode::CommandsAndQuestions});
    EXPECT_EQ(search.query(), QString());

    // The microphone feeds the recogniser and the level.
    microphone.say(QByteArray(64, '\1'), 0.4f);
    EXPECT_EQ(recognizer.audio.size(), 64);
    EXPECT_FLOAT_EQ(voice.level(), 0.4f);

    // Stops 0.1 s short of the limit, then reaches it exactly: listening ends at the limit, not
    // some time after it.
    clock.advance(VoiceAsk::kFirstWordsSeconds - 0.1);
    EXPECT_TRUE(voice.listening());
    clock.advance(0.1);
    EXPECT_FALSE(voice.listening());
    EXPECT_FALSE(microphone.running);
    EXPECT_TRUE(recognizer.ended);
    // The level falls back from 0.4, so a meter does not stay frozen at the last sound.
    EXPECT_EQ(voice.level(), 0.0f);

    // Even after listening has ended the recogniser still gives its final result. An empty one
    // closes the question without a search.
    recognizer.hear(QString(), true);
    EXPECT_FALSE(voice.deciding());
    EXPECT_TRUE(search.answeredQuery().isEmpty());
    EXPECT_TRUE(speech.spoken.isEmpty());
}

TEST_F(VoiceAskTest, WordsEndAPauseAfterTheLastOnesAndTheAnswerThereIsSpokenAtOnce)
{
    voice.start();
    clock.advance(4);
    recognizer.hear(QStringLiteral("2 +"));
    EXPECT_EQ(search.query(), QStringLiteral("2 +"));
    // By the second words 5.2 s have passed since start(), so the limit for first words must no
    // longer count once something was heard.
    clock.advance(1.2);
    recognizer.hear(QStringLiteral("2 + 2"));
    // Measured from "2 +" this is already 1.19 s past the pause. Listening goes on only because "2
    // + 2" restarted it.
    clock.advance(VoiceAsk::kPauseSeconds - 0.01);
    EXPECT_TRUE(voice.listening()) << "the pause counts from the last new words";
    clock.advance(0.01);
    EXPECT_FALSE(voice.listening());
    ASSERT_TRUE(voice.deciding());

    // The calculator answers inside submit(): read at once, not left for a later answer.
    recognizer.hear(QStringLiteral("2 + 2"), true);
    EXPECT_EQ(search.answerKind(), QStringLiteral("calc"));
    EXPECT_EQ(spoken(), QStringList{QStringLiteral("4")});
    EXPECT_FALSE(voice.watchingAnswer());
}

TEST_F(VoiceAskTest, StartAndFinishActOnce)
{
    voice.start();
    // The second start is ignored: the recogniser is asked for one session, not two.
    voice.start();
    EXPECT_EQ(recognizer.modes.size(), 1);

    // A final result ends the question at once; the silence timer, the button and the
    // final-result wait that come after do nothing.
    recognizer.hear(QStringLiteral("2 + 2"), true);
    EXPECT_FALSE(voice.listening());
    EXPECT_FALSE(microphone.running);
    voice.finish();
    // Long enough for both time-outs, so a timer left running would show up as a second "4".
    clock.advance(VoiceAsk::kFinalResultSeconds + VoiceAsk::kFirstWordsSeconds);
    EXPECT_EQ(spoken(), QStringList{QStringLiteral("4")});

    // A recogniser that never gives its final result: the last words are used.
    voice.start();
    recognizer.hear(QStringLiteral("3 + 3"));
    // Finishing by hand stops listening but still waits for the final result, for up to
    // kFinalResultSeconds.
    voice.finish();
    clock.advance(VoiceAsk::kFinalResultSeconds);
    EXPECT_FALSE(voice.deciding());
    EXPECT_EQ(spoken().last(), QStringLiteral("6"));
}

TEST_F(VoiceAskTest, CommandsActAndReplyOtherSpeechIsSearched)
{
    QSignalSpy pages(&voice, &VoiceAsk::openPageRequested);
    ask(QStringLiteral("set a timer for 5 minutes"), true);
    ASSERT_EQ(timers.size(), 1);
    // Timers are passed on in seconds: 5 × 60 = 300.
    EXPECT_EQ(timers[0], 300);
    EXPECT_EQ(pages.size(), 1);
    EXPECT_EQ(spoken(), QStringList{QStringLiteral("Timer set for 5 minutes.")});
    EXPECT_EQ(search.query(), QStringLiteral("set a timer for 5 minutes"));
    EXPECT_TRUE(search.answeredQuery().isEmpty()) << "a command is not searched";

    // The same words that the recogniser did not take for a command are a question.
    ask(QStringLiteral("set a timer for 10 minutes"), false);
    // The recogniser's flag decides, not the wording: this sentence would parse as a timer too.
    EXPECT_EQ(timers.size(), 1);
    EXPECT_EQ(search.answeredQuery(), QStringLiteral("set a timer for 10 minutes"));

    // Playback commands go to the music store.
    playback = {true, true, "Song", "Band"};
    ask(QStringLiteral("pause"), true);
    // There is no separate pause command: the spoken word is sent as the playPause toggle.
    EXPECT_EQ(transport, QList{NotchCore::VoiceCommands::Command::Kind::playPause});
    EXPECT_EQ(spoken().last(), QStringLiteral("Paused."));
    ask(QStringLiteral("what's playing"), true);
    EXPECT_EQ(spoken().last(), QStringLiteral("Song, by Band."));

    // With speaking off, a command still acts and nothing is said.
    prefs.prefs.setVoiceSpeaks(false);
    const qsizetype said = speech.spoken.size();
    ask(QStringLiteral("remind me in an hour"), true);
    // "Remind me" starts a timer as well, the second one after the five minutes.
    EXPECT_EQ(timers.size(), 2);
    EXPECT_EQ(speech.spoken.size(), said);
}

TEST_F(VoiceAskTest, TheSpokenAnswerBelongsToTheQuestionAsked)
{
    // An answer that comes later is read when it comes.
    ask(QStringLiteral("define serendipity"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(providers.defined); }, 5000));
    EXPECT_TRUE(voice.watchingAnswer());
    NotchCore::DictEntry entry;
    entry.word = "serendipity";
    entry.senses = {{"noun", "Luck in finding good things by chance.", std::nullopt}};
    std::exchange(providers.defined, nullptr)(entry);
    // The word and its definition are read; the part of speech is left out.
    EXPECT_EQ(spoken(), QStringList{QStringLiteral("serendipity. Luck in finding good things by chance.")});

    // The user types another question over it before its answer came: neither answer is
    // read, since the one that comes is not the spoken question's.
    ask(QStringLiteral("define quixotic"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(providers.defined); }, 5000));
    // Throws the callback away, so the spoken question never gets its answer.
    providers.defined = nullptr;
    search.setQuery(QStringLiteral("define laconic"));
    // Editing the field is enough to stop watching, even before the new question is submitted.
    EXPECT_FALSE(voice.watchingAnswer());
    search.submit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(providers.defined); }, 5000));
    entry.word = "laconic";
    std::exchange(providers.defined, nullptr)(entry);
    // The typed question is still answered on screen; only the voice stays silent.
    EXPECT_EQ(search.answerState(), QStringLiteral("done"));
    EXPECT_EQ(speech.spoken.size(), 1);

    // A failed answer reads its failure.
    ask(QStringLiteral("what is a quark"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(providers.defined); }, 5000));
    std::exchange(providers.defined, nullptr)(std::nullopt);
    // The failure is not there at once: the wait lets queued answers from other providers come in
    // before it is read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return speech.spoken.size() == 2; }, 5000));
    EXPECT_EQ(speech.spoken.last().text, search.answerMessage());
    EXPECT_EQ(search.answerState(), QStringLiteral("failed"));
}

TEST_F(VoiceAskTest, ProblemsEndInTheLineUnderTheField)
{
    struct Case {
        const char* what;
        bool recognizes;
        bool microphoneOpens;
        QString problem;
    };
    const Case cases[] = {
        {"no recogniser", false, true, QStringLiteral("Speech recognition isn't available right now.")},
        {"no microphone", true, false, QStringLiteral("Couldn't start the microphone.")},
    };
    for (const Case& c : cases) {
        // Each case breaks one device only, so the expected line can come from that device alone.
        recognizer.available = c.recognizes;
        microphone.opens = c.microphoneOpens;
        voice.start();
        EXPECT_FALSE(voice.listening()) << c.what;
        EXPECT_EQ(voice.problem(), c.problem) << c.what;
        EXPECT_FALSE(microphone.running) << c.what;
    }
    recognizer.available = true;
    microphone.opens = true;
    // A start that works clears the problem left by the failed ones; no other reset is needed.
    voice.start();
    EXPECT_TRUE(voice.listening());
    EXPECT_TRUE(voice.problem().isEmpty());

    // A recognition error ends the question; what was heard is still acted on.
    recognizer.hear(QStringLiteral("5 * 5"));
    // Neither a pause nor a final result is needed here: the partial "5 * 5" is used as it stands.
    emit recognizer.failed(QStringLiteral("the audio could not be decoded"));
    EXPECT_FALSE(voice.listening());
    EXPECT_EQ(spoken(), QStringList{QStringLiteral("25")});
}
