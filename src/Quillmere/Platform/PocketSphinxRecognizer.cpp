#include "Platform/PocketSphinxRecognizer.h"

#include "NotchCore/SpokenText.h"
#include "NotchCore/VoiceGrammar.h"
#include "Platform/Log.h"

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <QFileInfo>

#include <exception>
#include <mutex>
#include <vector>

namespace Platform {

namespace {

// Two minutes of audio is far beyond any command; past it the final command pass is
// skipped rather than the memory growing without end.
constexpr std::size_t kMaxBufferedSamples = 120 * SpeechRecognizer::kSampleRate;

QString formatted(const char* hypothesis)
{
    if (!hypothesis)
        return {};
    return QString::fromStdString(NotchCore::spokenNumbersAsDigits(hypothesis));
}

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

    ~PocketSphinxWorker() override
    {
        if (m_live)
            ps_free(m_live);
        if (m_commands)
            ps_free(m_commands);
    }

    void begin(quint64 generation, RecognitionMode mode)
    {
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
        const char* search = wants(mode, RecognitionMode::Questions) ? "questions" : "commands";
        if (ps_set_search(m_live, search) < 0 || ps_start_utt(m_live) < 0) {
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
        const auto* data = reinterpret_cast<const int16*>(samples.constData());
        const std::size_t count = static_cast<std::size_t>(samples.size()) / sizeof(int16);
        if (count == 0)
            return;
        if (ps_process_raw(m_live, data, count, FALSE, FALSE) < 0) {
            fail(QStringLiteral("the audio could not be decoded"));
            return;
        }
        if (wants(m_mode, RecognitionMode::Commands) && m_audio.size() + count <= kMaxBufferedSamples)
            m_audio.insert(m_audio.end(), data, data + count);

        const bool inSpeech = ps_get_in_speech(m_live) != 0;
        if (inSpeech != m_inSpeech) {
            m_inSpeech = inSpeech;
            QMetaObject::invokeMethod(
                m_owner, [owner = m_owner, g = m_generation, inSpeech] { owner->deliverSpeech(g, inSpeech); },
                Qt::QueuedConnection);
        }

        int32 score = 0;
        const QString text = formatted(ps_get_hyp(m_live, &score));
        if (!text.isEmpty() && text != m_partial) {
            m_partial = text;
            send(Recognition{text, false, false});
        }
    }

    void end()
    {
        if (!m_inUtterance)
            return;
        m_inUtterance = false;
        ps_end_utt(m_live);
        int32 score = 0;
        const QString freeText = formatted(ps_get_hyp(m_live, &score));

        Recognition final{QString(), true, false};
        if (wants(m_mode, RecognitionMode::Commands)) {
            const QString command = commandOf(m_audio);
            if (!command.isEmpty())
                final = Recognition{command, true, true};
        }
        if (!final.isCommand && wants(m_mode, RecognitionMode::Questions))
            final.text = freeText;
        m_audio.clear();
        send(final);
    }

    void cancel() { dropUtterance(); }

private:
    bool load()
    {
        if (m_live)
            return true;
        if (m_loadFailed)
            return false;
        static std::once_flag quiet;
        std::call_once(quiet, [] { err_set_logfp(nullptr); });

        const QByteArray hmm = (m_modelDir + QStringLiteral("/en-us")).toLocal8Bit();
        const QByteArray dict = (m_modelDir + QStringLiteral("/cmudict-en-us.dict")).toLocal8Bit();
        const QByteArray lm = (m_modelDir + QStringLiteral("/en-us.lm.bin")).toLocal8Bit();
        const std::string grammar = NotchCore::voiceCommandGrammar();

        cmd_ln_t* liveConfig = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-dict", dict.constData(),
                                           "-cmn", "live", nullptr);
        cmd_ln_t* batchConfig = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-dict",
                                            dict.constData(), "-cmn", "batch", nullptr);
        m_live = liveConfig ? ps_init(liveConfig) : nullptr;
        m_commands = batchConfig ? ps_init(batchConfig) : nullptr;
        if (liveConfig)
            cmd_ln_free_r(liveConfig);
        if (batchConfig)
            cmd_ln_free_r(batchConfig);

        const bool ok = m_live && m_commands && ps_set_lm_file(m_live, "questions", lm.constData()) == 0
            && ps_set_jsgf_string(m_live, "commands", grammar.c_str()) == 0
            && ps_set_jsgf_string(m_commands, "commands", grammar.c_str()) == 0
            && ps_set_search(m_commands, "commands") == 0;
        if (!ok) {
            Log::info(QStringLiteral("Cannot recognise speech because the speech models in %1 could not be loaded")
                          .arg(m_modelDir));
            if (m_live)
                ps_free(m_live);
            if (m_commands)
                ps_free(m_commands);
            m_live = m_commands = nullptr;
            m_loadFailed = true;
        }
        return ok;
    }

    // The command the whole utterance holds, or nothing.
    QString commandOf(const std::vector<int16>& audio)
    {
        if (audio.empty() || audio.size() >= kMaxBufferedSamples)
            return {};
        if (ps_start_utt(m_commands) < 0)
            return {};
        ps_process_raw(m_commands, audio.data(), audio.size(), FALSE, TRUE);
        ps_end_utt(m_commands);
        int32 score = 0;
        const char* hypothesis = ps_get_hyp(m_commands, &score);
        if (!hypothesis || !*hypothesis)
            return {};
        std::vector<NotchCore::HeardWord> words;
        for (ps_seg_t* seg = ps_seg_iter(m_commands); seg; seg = ps_seg_next(seg)) {
            int start = 0;
            int end = 0;
            ps_seg_frames(seg, &start, &end);
            int32 acoustic = 0;
            int32 language = 0;
            int32 backoff = 0;
            ps_seg_prob(seg, &acoustic, &language, &backoff);
            words.push_back({ps_seg_word(seg), end - start + 1, acoustic});
        }
        if (!NotchCore::isVoiceCommand(hypothesis, words))
            return {};
        return formatted(hypothesis);
    }

    void dropUtterance()
    {
        if (m_inUtterance)
            ps_end_utt(m_live);
        m_inUtterance = false;
        m_audio.clear();
    }

    void fail(const QString& why)
    {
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
        QMetaObject::invokeMethod(
            m_owner, [owner = m_owner, g = m_generation, result] { owner->deliver(g, result); }, Qt::QueuedConnection);
    }

    const QString m_modelDir;
    PocketSphinxRecognizer* const m_owner;
    ps_decoder_t* m_live = nullptr;
    ps_decoder_t* m_commands = nullptr;
    bool m_loadFailed = false;
    quint64 m_generation = 0;
    RecognitionMode m_mode = RecognitionMode::CommandsAndQuestions;
    bool m_inUtterance = false;
    bool m_inSpeech = false;
    QString m_partial;
    std::vector<int16> m_audio;
};

QString PocketSphinxRecognizer::defaultModelDir()
{
    return QStringLiteral("/usr/share/pocketsphinx/model/en-us");
}

PocketSphinxRecognizer::PocketSphinxRecognizer(const QString& modelDir, QObject* parent)
    : SpeechRecognizer(parent), m_modelDir(modelDir)
{
    qRegisterMetaType<Platform::Recognition>();
    m_available = QFileInfo(modelDir + QStringLiteral("/en-us/mdef")).isFile()
        && QFileInfo(modelDir + QStringLiteral("/cmudict-en-us.dict")).isFile()
        && QFileInfo(modelDir + QStringLiteral("/en-us.lm.bin")).isFile();
    if (!m_available) {
        Log::info(QStringLiteral("Cannot recognise speech because the English speech models are not installed in %1")
                      .arg(modelDir));
        return;
    }
    m_worker = new PocketSphinxWorker(modelDir, this);
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.setObjectName(QStringLiteral("quillmere.speech"));
    m_thread.start();
}

PocketSphinxRecognizer::~PocketSphinxRecognizer()
{
    if (m_worker) {
        m_thread.quit();
        m_thread.wait();
    }
}

bool PocketSphinxRecognizer::isAvailable() const
{
    return m_available;
}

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
    ++m_generation;
    m_active = false;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker] { worker->cancel(); }, Qt::QueuedConnection);
}

void PocketSphinxRecognizer::deliver(quint64 generation, const Recognition& result)
{
    if (generation != m_generation || !m_active)
        return;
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
    m_active = false;
    emit failed(message);
}

} // namespace Platform
