/*
 * Runs a spoken question from microphone to answer as a small state machine on two flags. While
 * m_listening is set, samples go to the recogniser and partial text to the search field; finish()
 * then swaps it for m_deciding until a final result, a failure or a time limit leads to
 * conclude(). That either carries out a voice command or submits the text to quick search and
 * watches its state for an answer to speak. Devices are made on first use, so connectDevices()
 * must run before m_devices is dereferenced.
 */
#include "Features/Search/VoiceAsk.h"

#include "Base/Prefs.h"
#include "Features/Search/QuickSearch.h"
#include "Platform/QmlInstances.h"
#include "Platform/SpeechOutput.h"
#include "Platform/SpeechRecognizer.h"
#include "Platform/VoiceInput.h"

#include <QLocale>

using NotchCore::AnswerPhase;

namespace {

const QString kUnavailable = QStringLiteral("Speech recognition isn't available right now.");
const QString kNoMicrophone = QStringLiteral("Couldn't start the microphone.");

// A failed answer counts as finished too; a loading or streaming one does not.
bool isFinished(const NotchCore::AnswerState& state)
{
    return state.phase == AnswerPhase::done || state.phase == AnswerPhase::failed;
}

} // namespace

// The collaborators are copied, but the clock, the preferences and the search inside are
// references, so those three must outlive this object.
VoiceAsk::VoiceAsk(const Collaborators& collaborators, QObject* parent) : QObject(parent), m_with(collaborators)
{
}

// m_devices stays unset until something first needs it, hence the check. The devices are plain
// pointers and are not deleted here.
VoiceAsk::~VoiceAsk()
{
    if (m_devices && m_devices->microphone)
        m_devices->microphone->stop();
}

VoiceAsk* VoiceAsk::create(QQmlEngine* engine, QJSEngine*)
{
    return Platform::QmlInstances::create<VoiceAsk>(engine);
}

bool VoiceAsk::connectDevices()
{
    // The factory is asked once. A device it left null stays null for the life of this object, and
    // each later call returns the same result without connecting the signals again.
    if (!m_devices) {
        m_devices = m_with.devices ? m_with.devices() : Devices{};
        if (Platform::VoiceInput* microphone = m_devices->microphone) {
            connect(microphone, &Platform::VoiceInput::samples, this, [this](const QByteArray& samples, float level) {
                // Samples that come when no question is being heard are dropped. m_listening is
                // set only after start() has found both devices, so the recogniser needs no null
                // check here.
                if (!m_listening)
                    return;
                m_devices->recognizer->appendAudio(samples);
                setLevel(level);
            });
            // Losing the microphone ends the question as a pause does: what was heard so far is
            // still decided on.
            connect(microphone, &Platform::VoiceInput::lost, this, [this] { finish(); });
        }
        if (Platform::SpeechRecognizer* recognizer = m_devices->recognizer) {
            connect(recognizer, &Platform::SpeechRecognizer::recognized, this, &VoiceAsk::recognized);
            connect(recognizer, &Platform::SpeechRecognizer::failed, this, &VoiceAsk::recognitionFailed);
        }
    }
    return m_devices->microphone && m_devices->recognizer;
}

void VoiceAsk::start()
{
    if (m_listening)
        return;
    setProblem({});
    m_with.search.show();
    const bool wired = connectDevices();
    if (m_devices->speech)
        m_devices->speech->stop();
    // A new question replaces whatever the last one still waited for.
    m_watch.reset();
    QObject::disconnect(m_watchConnection);
    // A question still awaiting its final result is dropped, not concluded. The flag is cleared
    // before cancel(), so a result or failure reported from inside that call is ignored.
    if (m_deciding) {
        m_deciding = false;
        m_finalWait.cancel();
        m_devices->recognizer->cancel();
    }
    if (!wired || !m_devices->recognizer->isAvailable()) {
        setProblem(kUnavailable);
        return;
    }
    if (!m_devices->microphone->isAvailable() || !m_devices->microphone->start()) {
        setProblem(kNoMicrophone);
        return;
    }
    // The microphone is already running here, so a recogniser that refuses must also stop it.
    if (!m_devices->recognizer->start(Platform::RecognitionMode::CommandsAndQuestions)) {
        m_devices->microphone->stop();
        setProblem(kUnavailable);
        return;
    }
    // Without this reset, a question in which nothing is heard would act on the words of the one
    // before.
    m_transcript.clear();
    m_heardCommand = false;
    m_listening = true;
    emit listeningChanged();
    m_with.search.setQuery(QString());
    armSilence(true);
}

void VoiceAsk::armSilence(bool initial)
{
    // Each call replaces the running timer. With first words at 2.0 s the end moves from 5.0 s to
    // 3.3 s; more words at 3.0 s move it to 4.3 s.
    m_silence.cancel();
    m_silence = m_with.clock.after(initial ? kFirstWordsSeconds : kPauseSeconds, this, [this] { finish(); });
}

void VoiceAsk::recognized(const Platform::Recognition& result)
{
    if (!m_listening && !m_deciding)
        return;
    // An empty result, even a final one, leaves the last heard text and its command flag in place.
    if (!result.text.isEmpty()) {
        m_transcript = result.text;
        m_heardCommand = result.isCommand;
        // Once listening has ended, new text is only stored: conclude() puts it in the field, and
        // no pause is timed any more.
        if (m_listening) {
            m_with.search.setQuery(result.text);
            armSilence(false);
        }
    }
    if (result.isFinal) {
        // The recogniser may give its final result by itself, before any pause; the microphone is
        // then still on.
        if (m_listening)
            stopListening();
        conclude();
    }
}

void VoiceAsk::recognitionFailed()
{
    // Whatever was heard before the failure still counts.
    if (!m_listening && !m_deciding)
        return;
    if (m_listening)
        stopListening();
    conclude();
}

void VoiceAsk::finish()
{
    if (!m_listening)
        return;
    // The order matters: listening stops first so that no samples follow endAudio(), and
    // m_deciding is set before that call so that recognized() accepts a result from then on.
    stopListening();
    // The recogniser decides on the whole utterance (whether it is a command) once its
    // audio has ended; its final result concludes the question.
    m_deciding = true;
    m_devices->recognizer->endAudio();
    m_finalWait = m_with.clock.after(kFinalResultSeconds, this, [this] {
        if (!m_deciding)
            return;
        m_devices->recognizer->cancel();
        conclude();
    });
}

void VoiceAsk::stopListening()
{
    // Cleared first, so samples delivered while the microphone stops are ignored.
    m_listening = false;
    emit listeningChanged();
    setLevel(0);
    m_silence.cancel();
    m_devices->microphone->stop();
}

void VoiceAsk::conclude()
{
    m_deciding = false;
    m_finalWait.cancel();
    const QString text = m_transcript.trimmed();
    // When nothing was heard the question ends without a search, a reply or a problem text.
    if (text.isEmpty())
        return;
    // The field shows what is acted on.
    if (m_with.search.query() != text)
        m_with.search.setQuery(text);
    // Only what the recogniser took for a command is one: other speech is searched.
    if (m_heardCommand) {
        // A phrase flagged as a command but not understood, or whose action is missing or fails,
        // falls through and is searched.
        if (const std::optional<QString> reply = command(text)) {
            say(*reply);
            return;
        }
    }
    // Copied before submit(), so that watchAnswer() can compare the state from before with the one
    // after.
    const NotchCore::SearchState before = m_with.search.state();
    m_with.search.submit();
    watchAnswer(text.toStdString(), before);
}

std::optional<QString> VoiceAsk::command(const QString& text)
{
    using Kind = NotchCore::VoiceCommands::Command::Kind;
    const Actions& act = m_with.actions;
    const NotchCore::VoiceCommands::Playback playback =
        act.playback ? act.playback() : NotchCore::VoiceCommands::Playback{};
    const auto found = NotchCore::VoiceCommands::command(text.toStdString(), playback);
    if (!found)
        return std::nullopt;
    switch (found->kind) {
    case Kind::startTimer:
        if (!act.startTimer || !act.startTimer(static_cast<double>(found->seconds)))
            return std::nullopt;
        emit openPageRequested(NotchPage::timers);
        break;
    case Kind::playPause:
    case Kind::nextTrack:
    case Kind::previousTrack:
        if (!act.transport)
            return std::nullopt;
        act.transport(found->kind);
        break;
    // Nothing to carry out: the reply is the whole result.
    case Kind::nowPlaying:
        break;
    }
    return QString::fromStdString(found->reply);
}

void VoiceAsk::watchAnswer(const std::string& question, const NotchCore::SearchState& before)
{
    const NotchCore::SearchState& after = m_with.search.state();
    // The same finished question again, or one asked in the floating panel, goes to the
    // browser: the answer on show is not this question's.
    if ((isFinished(before.answerState) && before.answeredQuery == question) || after.answeredQuery != question)
        return;
    m_watch = Watch{question};
    // Connected before the direct check, so an answer that is still loading is followed through
    // later changes.
    m_watchConnection = connect(&m_with.search, &QuickSearch::changed, this, &VoiceAsk::checkAnswer);
    // The calculator and the converters answer inside submit().
    checkAnswer();
}

void VoiceAsk::checkAnswer()
{
    if (!m_watch)
        return;
    const NotchCore::SearchState& state = m_with.search.state();
    const AnswerPhase phase = state.answerState.phase;
    // Both the field and the answered query must still match, so editing the field ends the watch
    // unspoken. The field is trimmed because conclude() stored trimmed text.
    const bool same =
        m_with.search.query().trimmed().toStdString() == m_watch->question && state.answeredQuery == m_watch->question;
    if (same && (phase == AnswerPhase::loading || phase == AnswerPhase::streaming))
        return;
    // The watch ends before speaking, so later changes do not read the same answer again.
    m_watch.reset();
    QObject::disconnect(m_watchConnection);
    if (!same)
        return;
    if (const auto spoken = NotchCore::spokenAnswer(state))
        say(QString::fromStdString(spoken->text), QString::fromStdString(spoken->language));
}

void VoiceAsk::say(const QString& text, const QString& language)
{
    // The setting is checked before connectDevices(), so with speaking off this call makes no
    // devices.
    if (!m_with.prefs.voiceSpeaks() || text.isEmpty())
        return;
    connectDevices();
    Platform::SpeechOutput* speech = m_devices->speech;
    if (!speech)
        return;
    QString plain = text;
    plain.remove(QStringLiteral("**"));
    // Turns the locale's name into a language tag: "en_GB" becomes "en-GB".
    speech->speak(plain, language.isEmpty() ? QLocale().name().replace(QLatin1Char('_'), QLatin1Char('-')) : language);
}

void VoiceAsk::setProblem(const QString& problem)
{
    if (m_problem == problem)
        return;
    m_problem = problem;
    emit problemChanged();
}

void VoiceAsk::setLevel(float level)
{
    if (m_level == level)
        return;
    m_level = level;
    emit levelChanged();
}
