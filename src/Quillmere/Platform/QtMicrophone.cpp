#include "Platform/QtMicrophone.h"

#include "Platform/Log.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QMediaDevices>

#include <cstring>

namespace Platform {

namespace {
// A short buffer keeps the level close to the voice: the meter reads it every 0.05 s.
constexpr int kBufferMs = 50;
} // namespace

QtMicrophone::QtMicrophone(QObject* parent) : Microphone(parent)
{
}

QtMicrophone::~QtMicrophone()
{
    stop();
}

void QtMicrophone::readDevices()
{
    // Made when the microphone is first wanted: the watch loads Qt Multimedia's backend.
    if (!m_mediaDevices) {
        m_mediaDevices = new QMediaDevices(this);
        connect(m_mediaDevices, &QMediaDevices::audioInputsChanged, this, &QtMicrophone::readDevices);
    }
    QList<CaptureDevice> list;
    const QAudioDevice standard = QMediaDevices::defaultAudioInput();
    for (const QAudioDevice& device : QMediaDevices::audioInputs())
        list << CaptureDevice{device.id(), device.description(), device == standard};
    if (!list.isEmpty())
        m_saidNoDevice = false;
    if (list == m_devices)
        return;
    m_devices = list;
    emit devicesChanged();
}

void QtMicrophone::start()
{
    if (m_source)
        return;
    // Qt 6.4 does not tell of inputs that come and go on PulseAudio, so the list is read
    // afresh whenever the microphone is wanted.
    readDevices();
    const quint64 generation = ++m_generation;
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
        if (!m_saidNoDevice) {
            m_saidNoDevice = true;
            Log::info(QStringLiteral("Cannot hear the microphone because no microphone is connected"));
        }
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                if (generation == m_generation)
                    finishStart(DeviceAccess::NoDevice);
            },
            Qt::QueuedConnection);
        return;
    }

    m_format = device.preferredFormat();
    QAudioFormat floats = m_format;
    floats.setSampleFormat(QAudioFormat::Float);
    if (device.isFormatSupported(floats))
        m_format = floats;
    m_meter.reset(m_format.channelCount());
    m_source = new QAudioSource(device, m_format, this);
    m_source->setBufferSize(m_format.bytesForDuration(kBufferMs * 1000));
    connect(m_source, &QAudioSource::stateChanged, this,
            [this, generation, name = device.description()](QAudio::State state) {
                if (generation != m_generation || state != QAudio::StoppedState || !m_source
                    || m_source->error() == QAudio::NoError)
                    return;
                Log::info(QStringLiteral("The microphone %1 stopped (error %2)")
                              .arg(Log::escaped(name))
                              .arg(int(m_source->error())));
                stop();
                m_access = DeviceAccess::Denied;
                emit interrupted();
            });
    m_io = m_source->start();
    DeviceAccess access = DeviceAccess::Granted;
    if (!m_io || m_source->error() != QAudio::NoError) {
        Log::info(QStringLiteral("Cannot hear the microphone %1 because it cannot be opened (error %2)")
                      .arg(device.description())
                      .arg(int(m_source->error())));
        m_source->disconnect(this);
        delete m_source;
        m_source = nullptr;
        m_io = nullptr;
        access = DeviceAccess::Denied;
    } else {
        m_name = device.description();
        connect(m_io, &QIODevice::readyRead, this, &QtMicrophone::readSamples);
    }
    QMetaObject::invokeMethod(
        this,
        [this, generation, access] {
            if (generation == m_generation)
                finishStart(access);
        },
        Qt::QueuedConnection);
}

void QtMicrophone::finishStart(DeviceAccess access)
{
    m_access = access;
    emit accessDetermined(access);
}

void QtMicrophone::stop()
{
    if (!m_source)
        return;
    ++m_generation;
    QAudioSource* source = std::exchange(m_source, nullptr);
    m_io = nullptr;
    source->disconnect(this);
    source->stop();
    source->deleteLater();
    m_meter.reset(m_format.channelCount());
    m_carry.clear();
}

double QtMicrophone::readPower()
{
    return m_source ? m_meter.read() : NotchCore::MirrorMeter::kSilenceDb;
}

void QtMicrophone::readSamples()
{
    if (!m_io)
        return;
    const int width = m_format.bytesPerSample();
    if (width <= 0)
        return;
    // A sample split between two reads is kept for the next, so channels stay in step.
    m_carry += m_io->readAll();
    const qsizetype count = m_carry.size() / width;
    if (count == 0)
        return;
    const QByteArray bytes = m_carry.left(count * width);
    m_carry.remove(0, count * width);
    m_scratch.resize(std::size_t(count));
    const char* data = bytes.constData();
    if (m_format.sampleFormat() == QAudioFormat::Float) {
        std::memcpy(m_scratch.data(), data, std::size_t(count) * sizeof(float));
    } else {
        for (qsizetype i = 0; i < count; ++i)
            m_scratch[std::size_t(i)] = m_format.normalizedSampleValue(data + i * width);
    }
    m_meter.add(m_scratch);
}

} // namespace Platform
