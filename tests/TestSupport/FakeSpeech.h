/*
 * Simulates speech output, recording playback, speech recognition and a microphone in memory, with
 * the test playing the part of the device. Calls from the program under test are recorded in
 * public fields, and the test then emits the matching signals through methods such as end(),
 * hear() or say(). The classes share no state. Where an id is handed out it counts up from 1, so 0
 * can mean that nothing is current.
 */
#pragma once

#include "Platform/SpeechOutput.h"
#include "Platform/SpeechRecognizer.h"
#include "Platform/VoiceInput.h"

#include <QList>
#include <QUrl>

namespace Testing {

/// Records utterances; the test finishes or cancels them.
class FakeSpeechOutput final : public Platform::SpeechOutput {
    Q_OBJECT

public:
    struct Utterance {
        int id;
        QString text;
        QString language;
    };

    bool isAvailable() const override { return available; }
    int speak(const QString& text, const QString& language) override
    {
        // Runs before the availability check, so an utterance in progress is cancelled even when
        // the new one is refused with 0.
        stop();
        if (!available)
            return 0;
        const int id = m_nextId++;
        spoken.append({id, text, language});
        m_current = id;
        emit speakingChanged();
        return id;
    }
    void stop() override
    {
        if (m_current)
            end(false);
    }
    bool isSpeaking() const override { return m_current != 0; }

    /// The current utterance ends: spoken to its end (finished) or not.
    void end(bool finishedToTheEnd = true)
    {
        // Cleared before any signal, so a slot sees isSpeaking() as false and may call speak() at
        // once; the local id still names the utterance that ended.
        const int id = std::exchange(m_current, 0);
        if (!id)
            return;
        emit speakingChanged();
        if (finishedToTheEnd)
            emit finished(id);
        else
            emit cancelled(id);
    }

    bool available = true;
    QList<Utterance> spoken;

private:
    int m_nextId = 1;
    int m_current = 0;
};

/// Records recordings played; the test ends or fails them.
class FakeRecordingPlayer final : public Platform::RecordingPlayer {
    Q_OBJECT

public:
    int play(const QUrl& url) override
    {
        played.append(url);
        paused = false;
        // Replaces a current recording without a signal for it; end() and fail() then report only
        // the newest id.
        return m_current = m_nextId++;
    }
    void pause() override { paused = true; }
    void end()
    {
        // The id is zeroed before the signal goes out, so a second end() or a later fail() emits
        // nothing.
        if (m_current)
            emit playedToEnd(std::exchange(m_current, 0));
    }
    void fail(const QString& why)
    {
        if (m_current)
            emit failed(std::exchange(m_current, 0), why);
    }

    QList<QUrl> played;
    bool paused = false;

private:
    int m_nextId = 1;
    int m_current = 0;
};

/// Records what it was asked to hear; the test sends the results.
class FakeSpeechRecognizer final : public Platform::SpeechRecognizer {
    Q_OBJECT

public:
    bool isAvailable() const override { return available; }
    bool start(Platform::RecognitionMode mode) override
    {
        if (!available)
            return false;
        modes.append(mode);
        // Keeps only the audio of the latest start, while modes collects every successful one.
        audio.clear();
        listening = true;
        return true;
    }
    void appendAudio(const QByteArray& samples) override
    {
        if (listening)
            audio += samples;
    }
    void endAudio() override { ended = true; }
    void cancel() override { listening = false; }

    /// Sends a result of the current utterance (a final one ends it).
    void hear(const QString& text, bool isFinal = false, bool isCommand = false)
    {
        if (!listening)
            return;
        // Done before the signal, so a slot may call start() for the next utterance without its
        // flag being overwritten here.
        if (isFinal)
            listening = false;
        emit recognized(Platform::Recognition{text, isFinal, isCommand});
    }

    bool available = true;
    bool listening = false;
    bool ended = false;
    QList<Platform::RecognitionMode> modes;
    QByteArray audio;
};

/// A microphone the test speaks into.
class FakeVoiceInput final : public Platform::VoiceInput {
    Q_OBJECT

public:
    bool isAvailable() const override { return available; }
    // A refused start also clears running.
    bool start() override { return running = available && opens; }
    void stop() override { running = false; }
    bool isRunning() const override { return running; }

    /// Delivers a buffer with its level while open.
    void say(const QByteArray& samples, float level)
    {
        if (running)
            emit this->samples(samples, level);
    }
    void lose(const QString& why)
    {
        // Unlike say(), this reports the loss even if the input was not running.
        running = false;
        emit lost(why);
    }

    bool available = true;
    bool opens = true;
    bool running = false;
};

} // namespace Testing
