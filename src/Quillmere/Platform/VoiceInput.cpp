/*
 * Turns the microphone's byte stream into samples signals, each with a loudness level. start()
 * gets a source object from the media module and then a QIODevice from that source, whose
 * readyRead drives read() from then on. stop() hands the source back. A non-null m_source is what
 * counts as running, and start(), stop() and the stopped callback all test it first.
 */
#include "Platform/VoiceInput.h"

#include "NotchCore/SpokenText.h"
#include "Platform/Log.h"
#include "Platform/MediaModule.h"

#include <QIODevice>

namespace Platform {

namespace {

const MediaApi::AudioFormat kRecognizerFormat{16000, 1, MediaApi::Sample::Int16};
constexpr int kOpenError = 1; // QAudio::OpenError

} // namespace

QtVoiceInput::QtVoiceInput(QObject* parent) : VoiceInput(parent)
{
}

QtVoiceInput::~QtVoiceInput()
{
    stop();
}

bool QtVoiceInput::isAvailable() const
{
    MediaApi::Device device;
    MediaApi::AudioFormat format;
    return media() && media()->defaultAudioInput(&device, &format);
}

bool QtVoiceInput::start()
{
    if (m_source)
        return true;
    MediaApi::Device device;
    MediaApi::AudioFormat preferred;
    if (!media() || !media()->defaultAudioInput(&device, &preferred)) {
        Log::info(QStringLiteral("Cannot open the microphone because the system has no audio input"));
        return false;
    }
    // Ignored while m_source is null, so a close through stop() is not reported as a loss. stop()
    // runs before lost is emitted, so a slot may call start() again.
    const std::function<void(int)> stopped = [this](int error) {
        if (!m_source)
            return;
        const QString why = error == kOpenError ? QStringLiteral("the audio input could not be opened")
                                                : QStringLiteral("the audio input went away");
        Log::info(QStringLiteral("Cannot use the microphone because %1").arg(why));
        stop();
        emit lost(why);
    };
    // About 64 ms a buffer, the size the level meter and the recogniser take.
    m_source = media()->newAudioInput(this, &kRecognizerFormat, 2048, &stopped);
    m_device = media()->startAudioInput(m_source);
    // Either sign of refusal goes through stop(), which drops the source; isRunning() is then
    // false and a later start() makes a new one.
    if (!m_device || media()->audioInputError(m_source) != 0) {
        Log::info(QStringLiteral("Cannot open the microphone because the audio input refused it"));
        stop();
        return false;
    }
    connect(m_device, &QIODevice::readyRead, this, &QtVoiceInput::read);
    return true;
}

void QtVoiceInput::stop()
{
    if (!m_source)
        return;
    // Cleared before the drop, so a stopped callback raised while the source is being dropped
    // finds null and returns.
    QObject* source = std::exchange(m_source, nullptr);
    m_device = nullptr;
    media()->dropAudioInput(source);
}

void QtVoiceInput::read()
{
    if (!m_device)
        return;
    QByteArray bytes = m_device->readAll();
    // Clears the lowest bit of the length so that only whole 16-bit samples remain: 5 bytes become
    // 4, and 1 byte becomes none.
    bytes.truncate(bytes.size() & ~qsizetype(1));
    if (bytes.isEmpty())
        return;
    const float level = NotchCore::microphoneLevel(reinterpret_cast<const std::int16_t*>(bytes.constData()),
                                                   static_cast<std::size_t>(bytes.size() / 2));
    emit samples(bytes, level);
}

} // namespace Platform
