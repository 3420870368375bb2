#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QObject>
#include <QString>

namespace Platform {

/// What a recogniser listens for. With both, an utterance that is one of the spoken
/// commands comes back as that command; anything else comes back as free text.
enum class RecognitionMode {
    Commands = 1, ///< only the fixed command phrases (exact and fast)
    Questions = 2, ///< free-form English
    CommandsAndQuestions = 3,
};

/// One result of an utterance: partial results while the words come, then one final.
struct Recognition {
    /// The words as a typed query would have them (numbers as digits); empty when
    /// nothing was heard.
    QString text;
    bool isFinal = false;
    /// The command grammar heard one of its commands, and `text` is that command.
    bool isCommand = false;

    bool operator==(const Recognition&) const = default;
};

/// On-device speech recognition of one utterance at a time from 16 kHz mono 16-bit
/// audio. The decoding runs off the GUI thread; every signal arrives on the GUI thread.
/// GUI thread, except appendAudio(), which any thread may call.
class SpeechRecognizer : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// The sample format appendAudio() takes.
    static constexpr int kSampleRate = 16000;

    /// Whether recognition can run at all (its models are installed).
    virtual bool isAvailable() const = 0;

    /// Begins a new utterance (dropping one in progress). False when recognition is
    /// unavailable; nothing is sent then.
    virtual bool start(RecognitionMode mode) = 0;
    /// Takes the next piece of the utterance's audio: 16-bit native-endian samples.
    virtual void appendAudio(const QByteArray& samples) = 0;
    /// The utterance's audio is complete: the final result follows.
    virtual void endAudio() = 0;
    /// Drops the utterance: no further result of it arrives.
    virtual void cancel() = 0;

signals:
    /// A partial or the final result of the current utterance.
    void recognized(const Platform::Recognition& result);
    /// The voice activity detector heard speech begin, or end in a pause.
    void speechStarted();
    void speechEnded();
    /// The utterance could not be decoded; no final result follows.
    void failed(const QString& message);
};

} // namespace Platform

Q_DECLARE_METATYPE(Platform::Recognition)
