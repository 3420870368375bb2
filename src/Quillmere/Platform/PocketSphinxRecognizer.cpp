/*
 * Turns streamed 16-bit samples into partial and final results. The recogniser posts begin, audio,
 * end and cancel to a worker on the speech thread, where all decoding happens, and the worker
 * posts its answers back. Both directions use queued calls, which keep their order, so audio
 * reaches the utterance that was begun before it. Each start and each cancel raises a generation
 * number; the worker's answers carry the number of their utterance, and the recogniser drops those
 * that are out of date.
 */
#include "Platform/PocketSphinxRecognizer.h"

#include "NotchCore/SpokenText.h"
#include "NotchCore/VoiceGrammar.h"
#include "Platform/Log.h"
#include "Platform/Modules.h"
#include "Platform/PocketSphinxModule.h"

#include <QFileInfo>

#include <exception>
#include <vector>

namespace Platform {

namespace {

// Two minutes of audio is far beyond any command; past it the final command pass is
// skipped rather than the memory growing without end.
constexpr std::size_t kMaxBufferedSamples = 120 * SpeechRecognizer::kSampleRate;

QString formatted(const std::string& hypothesis)
{
    if (hypothesis.empty())
        return {};
    return QString::fromStdString(NotchCore::spokenNumbersAsDigits(hypothesis));
}

// The modes are read as sets of bits, so one value can ask for both commands and questions.
bool wants(RecognitionMode mode, RecognitionMode part)
{
    return (static_cast<int>(mode) & static_cast<int>(part)) != 0;
}

} // namespace

/// Owns the decoders; lives on the recogniser's thread and is only called there.
class PocketSphinxWorker final : public QObject {
public:
    PocketSphinxWorker(const QString& modelDir, PocketSphinxRecognizer* owner)
        : m_modelDir(modelDir), m_owner(owner) { }

    // Runs on the speech thread, through the deleteLater tied to the thread's finished signal, so
    // the decoders are closed where they were used. Without a successful load there is no handle,
    // and m_api may be null too.
    ~PocketSphinxWorker() override
    {
        if (m_decoders)
            m_api->close(m_decoders);
    }

    void begin(quint64 generation, RecognitionMode mode)
    {
        // A start may arrive while an utterance is still running; that one is ended without a
        // result before the new one begins.
        dropUtterance();
        m_generation = generation;
        m_mode = mode;
        if (!load()) {
            QMetaObject::invokeMethod(
                m_owner,
                [owner = m_owner, generation] {
                    owner->deliverFailure(generation, QStringLiteral("Speech recognition isn't available right now."));
                },
                Qt::QueuedConnection);
            return;
        }
        // When questions are wanted, alone or with commands, the live decoder listens with the
        // full language model. A command is then found only by the second pass in end().
        const char* search = wants(mode, RecognitionMode::Questions) ? "questions" : "commands";
        if (!m_api->begin(m_decoders, search)) {
            fail(QStringLiteral("the decoder did not start"));
            return;
        }
        m_inUtterance = true;
        m_inSpeech = false;
        m_partial.clear();
        m_audio.clear();
    }

    void audio(const QByteArray& samples)
    {
        if (!m_inUtterance)
            return;
        const auto* data = reinterpret_cast<const qint16*>(samples.constData());
        // The division drops an odd last byte: 641 bytes give 320 samples.
        const std::size_t count = static_cast<std::size_t>(samples.size()) / sizeof(qint16);
        if (count == 0)
            return;
        if (!m_api->process(m_decoders, data, count)) {
            fail(QStringLiteral("the audio could not be decoded"));
            return;
        }
        if (wants(m_mode, RecognitionMode::Commands) && m_audio.size() + count <= kMaxBufferedSamples)
            m_audio.insert(m_audio.end(), data, data + count);

        const bool inSpeech = m_api->inSpeech(m_decoders);
        // Only a change of voice activity is reported, not the state after each chunk.
        if (inSpeech != m_inSpeech) {
            m_inSpeech = inSpeech;
            QMetaObject::invokeMethod(
                m_owner, [owner = m_owner, g = m_generation, inSpeech] { owner->deliverSpeech(g, inSpeech); },
                Qt::QueuedConnection);
        }

        const QString text = formatted(m_api->hypothesis(m_decoders));
        // The hypothesis is read after each chunk but often stays the same, so a partial result is
        // sent only when its text is new and not empty.
        if (!text.isEmpty() && text != m_partial) {
            m_partial = text;
            send(Recognition{text, false, false});
        }
    }

    void end()
    {
        // Nothing is sent when the utterance was already ended, cancelled or failed.
        if (!m_inUtterance)
            return;
        m_inUtterance = false;
        // Ending the utterance lets the decoder finish its remaining frames, so the hypothesis is
        // read after it.
        m_api->end(m_decoders);
        const QString freeText = formatted(m_api->hypothesis(m_decoders));

        // The final result starts out empty and is sent even if nothing fills it, so the listener
        // learns that the utterance is over. With commands only, speech that is not a command
        // gives such an empty result.
        Recognition final{QString(), true, false};
        if (wants(m_mode, RecognitionMode::Commands)) {
            const QString command = commandOf(m_audio);
            if (!command.isEmpty())
                final = Recognition{command, true, true};
        }
        // A recognised command takes precedence; the free text is used only when there is none and
        // questions were asked for.
        if (!final.isCommand && wants(m_mode, RecognitionMode::Questions))
            final.text = freeText;
        m_audio.clear();
        send(final);
    }

    void cancel() { dropUtterance(); }

private:
    // Loads at the first utterance and keeps the decoders for the later ones. A failure is
    // remembered, so later calls return false at once instead of trying the module or the models
    // again.
    bool load()
    {
        if (m_decoders)
            return true;
        if (m_loadFailed)
            return false;
        // The module logs once by itself when it is missing.
        static const auto api = Modules::function<PocketSphinxApiFn>(
            QStringLiteral("quillmere-recognizer"), "quillmere_recognizer_api", QStringLiteral("recognise speech"));
        m_api = api ? api() : nullptr;
        if (!m_api) {
            m_loadFailed = true;
            return false;
        }
        const std::string grammar = NotchCore::voiceCommandGrammar();
        m_decoders = m_api->open(&m_modelDir, &grammar);
        if (!m_decoders) {
            Log::info(QStringLiteral("Cannot recognise speech because the speech models in %1 could not be loaded")
                          .arg(m_modelDir));
            m_loadFailed = true;
        }
        return m_decoders != nullptr;
    }

    // The command the whole utterance holds, or nothing.
    QString commandOf(const std::vector<qint16>& audio)
    {
        if (audio.empty() || audio.size() >= kMaxBufferedSamples)
            return {};
        std::vector<PocketSphinxApi::Word> heard;
        const std::string hypothesis = m_api->commandPass(m_decoders, audio.data(), audio.size(), &heard);
        if (hypothesis.empty())
            return {};
        std::vector<NotchCore::HeardWord> words;
        words.reserve(heard.size());
        // The words are moved out of the list, which is not read again afterwards.
        for (PocketSphinxApi::Word& word : heard)
            words.push_back({std::move(word.word), word.frames, word.acoustic});
        if (!NotchCore::isVoiceCommand(hypothesis, words))
            return {};
        return formatted(hypothesis);
    }

    // Ends a running utterance without reading its hypothesis, so no result is sent. With none
    // running it only clears the buffer, so it can be called at any time, also before the decoders
    // are loaded.
    void dropUtterance()
    {
        if (m_inUtterance)
            m_api->end(m_decoders);
        m_inUtterance = false;
        m_audio.clear();
    }

    void fail(const QString& why)
    {
        // Dropping the utterance first makes audio() ignore the chunks still queued for it, so one
        // failure is reported once.
        dropUtterance();
        Log::info(QStringLiteral("Speech recognition failed because %1").arg(why));
        QMetaObject::invokeMethod(
            m_owner,
            [owner = m_owner, g = m_generation] {
                owner->deliverFailure(g, QStringLiteral("Speech recognition isn't available right now."));
            },
            Qt::QueuedConnection);
    }

    void send(const Recognition& result)
    {
        // The generation is copied now, since a later begin() may have changed it by the time the
        // call runs.
        QMetaObject::invokeMethod(
            m_owner, [owner = m_owner, g = m_generation, result] { owner->deliver(g, result); }, Qt::QueuedConnection);
    }

    const QString m_modelDir;
    PocketSphinxRecognizer* const m_owner;
    const PocketSphinxApi* m_api = nullptr;
    void* m_decoders = nullptr;
    bool m_loadFailed = false;
    // The utterance begun last; it is sent back with each answer.
    quint64 m_generation = 0;
    RecognitionMode m_mode = RecognitionMode::CommandsAndQuestions;
    bool m_inUtterance = false;
    bool m_inSpeech = false;
    QString m_partial;
    // The samples kept for the second pass, filled only when commands are wanted.
    std::vector<qint16> m_audio;
};

QString PocketSphinxRecognizer::defaultModelDir()
{
    return QStringLiteral("/usr/share/pocketsphinx/model/en-us");
}

PocketSphinxRecognizer::PocketSphinxRecognizer(const QString& modelDir, QObject* parent)
    : SpeechRecognizer(parent), m_modelDir(modelDir)
{
    qRegisterMetaType<Platform::Recognition>();
    // Checks for the model files that the decoders will need without loading them, so availability
    // is known at once.
    m_available = QFileInfo(modelDir + QStringLiteral("/en-us/mdef")).isFile()
        && QFileInfo(modelDir + QStringLiteral("/cmudict-en-us.dict")).isFile()
        && QFileInfo(modelDir + QStringLiteral("/en-us.lm.bin")).isFile();
    if (!m_available) {
        Log::info(QStringLiteral("Cannot recognise speech because the English speech models are not installed in %1")
                      .arg(modelDir));
        return;
    }
    // The worker has no parent, because an object with a parent cannot be moved to another thread.
    m_worker = new PocketSphinxWorker(modelDir, this);
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.setObjectName(QStringLiteral("quillmere.speech"));
    m_thread.start();
}

PocketSphinxRecognizer::~PocketSphinxRecognizer()
{
    if (m_worker) {
        // The worker holds a plain pointer to this object, so the thread must have stopped before
        // the members go away.
        m_thread.quit();
        m_thread.wait();
    }
}

bool PocketSphinxRecognizer::isAvailable() const
{
    return m_available;
}

// True means only that the request was queued. A module or model that cannot be loaded shows up
// later through failed().
bool PocketSphinxRecognizer::start(RecognitionMode mode)
{
    if (!m_worker)
        return false;
    const quint64 generation = ++m_generation;
    m_active = true;
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, generation, mode] {
            try {
                worker->begin(generation, mode);
            } catch (const std::exception& e) {
                Log::info(QStringLiteral("Speech recognition: %1").arg(QString::fromLocal8Bit(e.what())));
            }
        },
        Qt::QueuedConnection);
    return true;
}

void PocketSphinxRecognizer::appendAudio(const QByteArray& samples)
{
    if (!m_worker)
        return;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, samples] { worker->audio(samples); }, Qt::QueuedConnection);
}

// m_active stays set here, because deliver() must still let the final result through.
void PocketSphinxRecognizer::endAudio()
{
    if (!m_worker || !m_active)
        return;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker] { worker->end(); }, Qt::QueuedConnection);
}

void PocketSphinxRecognizer::cancel()
{
    if (!m_worker)
        return;
    // Raising the number makes answers already on their way out of date, even before the worker
    // sees the cancel. If start() gave 5 and this makes it 6, a queued result marked 5 is dropped.
    ++m_generation;
    m_active = false;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker] { worker->cancel(); }, Qt::QueuedConnection);
}

void PocketSphinxRecognizer::deliver(quint64 generation, const Recognition& result)
{
    if (generation != m_generation || !m_active)
        return;
    // Cleared before the signal, so a slot that calls start() at once does not have its new
    // utterance switched off on return.
    if (result.isFinal)
        m_active = false;
    emit recognized(result);
}

void PocketSphinxRecognizer::deliverSpeech(quint64 generation, bool started)
{
    if (generation != m_generation || !m_active)
        return;
    if (started)
        emit speechStarted();
    else
        emit speechEnded();
}

void PocketSphinxRecognizer::deliverFailure(quint64 generation, const QString& message)
{
    if (generation != m_generation || !m_active)
        return;
    // As in deliver(), the state is settled before the signal, so a slot may start again from
    // within it.
    m_active = false;
    emit failed(message);
}

} // namespace Platform
