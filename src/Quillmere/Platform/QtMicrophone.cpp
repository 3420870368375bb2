/*
 * Opens the default audio input through the media module, turns the bytes it delivers into floats
 * and adds them to the meter that readPower() reads. start() refreshes the device list, opens the
 * source and posts the outcome, so accessDetermined comes after start() has returned. A non-null
 * m_source means running. m_generation rises when a start goes ahead and when a running source is
 * stopped, and callbacks that carry an older number drop themselves.
 */
#include "Platform/QtMicrophone.h"

#include "Platform/Log.h"

#include <QIODevice>

#include <cstring>

namespace Platform {

namespace {
// A short buffer keeps the level close to the voice: the meter reads it every 0.05 s.
constexpr int kBufferMs = 50;

// Gives 0 for an unknown format; readSamples() relies on that to leave before it divides by the
// width.
int bytesPerSample(MediaApi::Sample sample)
{
    switch (sample) {
    case MediaApi::Sample::UInt8:
        return 1;
    case MediaApi::Sample::Int16:
        return 2;
    case MediaApi::Sample::Int32:
    case MediaApi::Sample::Float:
        return 4;
    case MediaApi::Sample::Unknown:
        break;
    }
    return 0;
}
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
    if (!media())
        return;
    if (!m_watching) {
        // Set before the watch is made, so a change told during that call cannot register a second
        // watch.
        m_watching = true;
        const std::function<void()> changed = [this] { readDevices(); };
        media()->watchAudioInputs(this, &changed);
    }
    QList<CaptureDevice> list;
    for (const MediaApi::Device& device : media()->audioInputs())
        list << CaptureDevice{device.id, device.description, device.isDefault};
    if (!list.isEmpty())
        m_saidNoDevice = false;
    if (list == m_devices)
        return;
    // Stored before the signal, so a listener that calls devices() gets the new list.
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
    MediaApi::Device device;
    MediaApi::AudioFormat format;
    if (!media() || !media()->defaultAudioInput(&device, &format)) {
        // Logged once, then not again until readDevices() has found an input.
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

    m_format = format;
    m_meter.reset(m_format.channels);
    // At 48000 Hz, two channels and Int16 this is 48000 * 50 / 1000 = 2400 frames, times 2
    // channels, times 2 bytes, so 9600 bytes.
    const qsizetype bufferBytes =
        qsizetype(m_format.rate * kBufferMs / 1000) * m_format.channels * bytesPerSample(m_format.sample);
    const std::function<void(int)> stopped = [this, generation, name = device.description](int error) {
        if (generation != m_generation || !m_source)
            return;
        Log::info(QStringLiteral("The microphone %1 stopped (error %2)").arg(Log::escaped(name)).arg(error));
        // stop() comes first: listeners of interrupted() then find isRunning() false, and the
        // raised generation also drops a start result still in the queue.
        stop();
        m_access = DeviceAccess::Denied;
        emit interrupted();
    };
    m_source = media()->newAudioInput(this, &m_format, bufferBytes, &stopped);
    m_io = media()->startAudioInput(m_source);
    DeviceAccess access = DeviceAccess::Granted;
    if (!m_io || media()->audioInputError(m_source) != 0) {
        Log::info(QStringLiteral("Cannot hear the microphone %1 because it cannot be opened (error %2)")
                      .arg(device.description)
                      .arg(media()->audioInputError(m_source)));
        // Dropped only after the log line has read its error. With m_source null again, a later
        // start() can try anew.
        media()->dropAudioInput(std::exchange(m_source, nullptr));
        m_io = nullptr;
        access = DeviceAccess::Denied;
    } else {
        m_name = device.description;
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
    // m_source is cleared before the drop, so a stop reported while the source goes away is
    // ignored by the callback.
    QObject* source = std::exchange(m_source, nullptr);
    m_io = nullptr;
    media()->dropAudioInput(source);
    m_meter.reset(m_format.channels);
    // Bytes left over from this stream would shift every sample of the next one.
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
    const int width = bytesPerSample(m_format.sample);
    if (width <= 0)
        return;
    // A sample split between two reads is kept for the next, so channels stay in step.
    m_carry += m_io->readAll();
    // Counts single samples, not frames, so a batch may end between two channels. With Int16, 7
    // bytes give 3 samples; 6 bytes are used and 1 stays in m_carry.
    const qsizetype count = m_carry.size() / width;
    if (count == 0)
        return;
    const QByteArray bytes = m_carry.left(count * width);
    m_carry.remove(0, count * width);
    m_scratch.resize(std::size_t(count));
    const char* data = bytes.constData();
    if (m_format.sample == MediaApi::Sample::Float)
        std::memcpy(m_scratch.data(), data, std::size_t(count) * sizeof(float));
    else
        media()->toFloats(&m_format, data, count, m_scratch.data());
    m_meter.add(m_scratch);
}

} // namespace Platform
