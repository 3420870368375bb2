#pragma once

#include "Platform/SpeechRecognizer.h"

#include <QPointer>
#include <QThread>

namespace Platform {

class PocketSphinxWorker;

/// Recognition with pocketsphinx and its US English models (Debian's pocketsphinx-en-us),
/// decoded on a thread of its own, "quillmere.speech". The audio streams through a
/// decoder that gives the partial results and the voice activity: the full English
/// language model for questions, the command grammar otherwise. With commands asked
/// for, the whole utterance is decoded once more at its end against the command grammar
/// (the audio's mean taken over the whole utterance, which hears short phrases far
/// better); a result that is not a whole command, or that left speech unaccounted for,
/// is refused, so other speech never becomes a command. The models, and pocketsphinx
/// itself (the module "quillmere-recognizer"), load on the first start().
class PocketSphinxRecognizer final : public SpeechRecognizer {
    Q_OBJECT

public:
    /// Debian's folder of the US English models.
    static QString defaultModelDir();

    explicit PocketSphinxRecognizer(const QString& modelDir = defaultModelDir(), QObject* parent = nullptr);
    ~PocketSphinxRecognizer() override;

    bool isAvailable() const override;
    bool start(RecognitionMode mode) override;
    void appendAudio(const QByteArray& samples) override;
    void endAudio() override;
    void cancel() override;

private:
    friend class PocketSphinxWorker;
    void deliver(quint64 generation, const Recognition& result);
    void deliverSpeech(quint64 generation, bool started);
    void deliverFailure(quint64 generation, const QString& message);

    QString m_modelDir;
    bool m_available = false;
    QThread m_thread;
    PocketSphinxWorker* m_worker = nullptr;
    quint64 m_generation = 0;
    bool m_active = false;
};

} // namespace Platform
