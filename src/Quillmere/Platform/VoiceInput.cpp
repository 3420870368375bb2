#include "Platform/VoiceInput.h"

#include "NotchCore/SpokenText.h"
#include "Platform/Log.h"

#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>

namespace Platform {

namespace {

QAudioFormat recognizerFormat()
{
    QAudioFormat format;
    format.setSampleRate(16000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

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
    return !QMediaDevices::defaultAudioInput().isNull();
}

bool QtVoiceInput::start()
{
    if (m_source)
        return true;
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
        Log::info(QStringLiteral("Cannot open the microphone because the system has no audio input"));
        return false;
    }
    m_source = new QAudioSource(device, recognizerFormat(), this);
    // About 64 ms a buffer, the size the level meter and the recogniser take.
    m_source->setBufferSize(2048);
    connect(m_source, &QAudioSource::stateChanged, this, [this](QAudio::State state) {
        if (state == QAudio::StoppedState && m_source && m_source->error() != QAudio::NoError) {
            const QString why = m_source->error() == QAudio::OpenError
                ? QStringLiteral("the audio input could not be opened")
                : QStringLiteral("the audio input went away");
            Log::info(QStringLiteral("Cannot use the microphone because %1").arg(why));
            stop();
            emit lost(why);
        }
    });
    m_device = m_source->start();
    if (!m_device || m_source->error() != QAudio::NoError) {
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
    QAudioSource* source = std::exchange(m_source, nullptr);
    m_device = nullptr;
    source->disconnect(this);
    source->stop();
    source->deleteLater();
}

void QtVoiceInput::read()
{
    if (!m_device)
        return;
    QByteArray bytes = m_device->readAll();
    bytes.truncate(bytes.size() & ~qsizetype(1));
    if (bytes.isEmpty())
        return;
    const float level = NotchCore::microphoneLevel(reinterpret_cast<const std::int16_t*>(bytes.constData()),
                                                   static_cast<std::size_t>(bytes.size() / 2));
    emit samples(bytes, level);
}

} // namespace Platform
