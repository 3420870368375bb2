// Qt Multimedia, built as a module of its own that the application loads when it first
// plays a sound or a recording or opens the microphone or the camera: Qt Multimedia, the
// sound server's client and GStreamer stay out of the process until then.

#include "Platform/MediaModule.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QAudioSource>
#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

using Platform::MediaApi;

QAudioFormat::SampleFormat qtSample(MediaApi::Sample sample)
{
    switch (sample) {
    case MediaApi::Sample::UInt8:
        return QAudioFormat::UInt8;
    case MediaApi::Sample::Int16:
        return QAudioFormat::Int16;
    case MediaApi::Sample::Int32:
        return QAudioFormat::Int32;
    case MediaApi::Sample::Float:
        return QAudioFormat::Float;
    case MediaApi::Sample::Unknown:
        break;
    }
    // Qt treats a format with an unknown sample type as invalid.
    return QAudioFormat::Unknown;
}

MediaApi::Sample ourSample(QAudioFormat::SampleFormat sample)
{
    switch (sample) {
    case QAudioFormat::UInt8:
        return MediaApi::Sample::UInt8;
    case QAudioFormat::Int16:
        return MediaApi::Sample::Int16;
    case QAudioFormat::Int32:
        return MediaApi::Sample::Int32;
    case QAudioFormat::Float:
        return MediaApi::Sample::Float;
    // Also takes in Qt's NSampleFormats, which is a count and not a real type.
    default:
        return MediaApi::Sample::Unknown;
    }
}

QAudioFormat qtFormat(const MediaApi::AudioFormat& format)
{
    QAudioFormat qt;
    qt.setSampleRate(format.rate);
    qt.setChannelCount(format.channels);
    qt.setSampleFormat(qtSample(format.sample));
    return qt;
}

// Each entry carries its own copy of Qt's device behind a shared pointer, so it stays usable after
// Qt's list is gone. startCamera later casts that pointer back to the Qt type.
template <class Device> QList<MediaApi::Device> listOf(const QList<Device>& devices, const Device& standard)
{
    QList<MediaApi::Device> list;
    for (const Device& device : devices)
        list << MediaApi::Device{device.id(), device.description(), device == standard,
                                 std::make_shared<const Device>(device)};
    return list;
}

// The effect has no parent, so whoever asked for it must delete it or give it one.
QObject* newSound(const QUrl* source)
{
    auto* effect = new QSoundEffect;
    effect->setSource(*source);
    return effect;
}

// The cast here, like those in the other calls of this table, is unchecked: the object must come
// from the matching "new" function.
void playSound(QObject* sound)
{
    static_cast<QSoundEffect*>(sound)->play();
}

// Both callbacks are copied into the connections, so the pointers need to be valid only during
// this call. The player is the context of both connections, so the callbacks end with it.
QObject* newPlayer(QObject* parent, const std::function<void()>* ended,
                   const std::function<void(const QString&)>* failed)
{
    auto* player = new QMediaPlayer(parent);
    // In Qt 6 a player without an audio output is silent. The output is the player's child and
    // goes with it.
    player->setAudioOutput(new QAudioOutput(player));
    QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player,
                     [ended = *ended](QMediaPlayer::MediaStatus status) {
                         // Reached only when the media plays to its end; stopping the player does
                         // not report it.
                         if (status == QMediaPlayer::EndOfMedia)
                             ended();
                     });
    QObject::connect(player, &QMediaPlayer::errorOccurred, player,
                     [failed = *failed](QMediaPlayer::Error, const QString& why) { failed(why); });
    return player;
}

void setPlayerSource(QObject* player, const QUrl* source)
{
    static_cast<QMediaPlayer*>(player)->setSource(*source);
}

QUrl playerSource(QObject* player)
{
    return static_cast<QMediaPlayer*>(player)->source();
}

void playPlayer(QObject* player)
{
    static_cast<QMediaPlayer*>(player)->play();
}

void pausePlayer(QObject* player)
{
    static_cast<QMediaPlayer*>(player)->pause();
}

void stopPlayer(QObject* player)
{
    static_cast<QMediaPlayer*>(player)->stop();
}

QList<MediaApi::Device> audioInputs()
{
    return listOf(QMediaDevices::audioInputs(), QMediaDevices::defaultAudioInput());
}

void watchAudioInputs(QObject* parent, const std::function<void()>* changed)
{
    // Qt reports device changes only through a living QMediaDevices, so one is kept as a child of
    // the parent and the watch lasts as long as the parent does.
    auto* devices = new QMediaDevices(parent);
    QObject::connect(devices, &QMediaDevices::audioInputsChanged, parent, *changed);
}

// Leaves both outputs untouched when there is no input and it returns false.
bool defaultAudioInput(MediaApi::Device* device, MediaApi::AudioFormat* preferred)
{
    const QAudioDevice input = QMediaDevices::defaultAudioInput();
    if (input.isNull())
        return false;
    *device = {input.id(), input.description(), true, std::make_shared<const QAudioDevice>(input)};
    QAudioFormat format = input.preferredFormat();
    // Asks for the preferred rate and channels with float samples. An input preferring 48000 Hz
    // stereo Int16 is reported as Float if it supports that, else as Int16, which toFloats can
    // convert.
    QAudioFormat floats = format;
    floats.setSampleFormat(QAudioFormat::Float);
    if (input.isFormatSupported(floats))
        format = floats;
    *preferred = {format.sampleRate(), format.channelCount(), ourSample(format.sampleFormat())};
    return true;
}

// Opens the input that is the default at the time of this call. Capture begins only with
// startAudioInput.
QObject* newAudioInput(QObject* parent, const MediaApi::AudioFormat* format, qsizetype bufferBytes,
                       const std::function<void(int)>* stopped)
{
    auto* source = new QAudioSource(QMediaDevices::defaultAudioInput(), qtFormat(*format), parent);
    // Must come before the start, since Qt ignores a buffer size set later.
    source->setBufferSize(bufferBytes);
    QObject::connect(source, &QAudioSource::stateChanged, source, [source, stopped = *stopped](QAudio::State state) {
        // An ordinary stop carries NoError and is not reported. The number passed on is Qt's error
        // code, the same one audioInputError returns.
        if (state == QAudio::StoppedState && source->error() != QAudio::NoError)
            stopped(int(source->error()));
    });
    return source;
}

QIODevice* startAudioInput(QObject* input)
{
    // The returned device belongs to the source, so it must not be used after dropAudioInput.
    return static_cast<QAudioSource*>(input)->start();
}

int audioInputError(QObject* input)
{
    return int(static_cast<QAudioSource*>(input)->error());
}

void dropAudioInput(QObject* input)
{
    auto* source = static_cast<QAudioSource*>(input);
    // Disconnecting first keeps the stop from reaching the callback. Deletion is deferred, so this
    // may be called from inside one of the source's own signals.
    source->disconnect();
    source->stop();
    source->deleteLater();
}

// The count is of single samples, not frames: 480 stereo frames need a count of 960 and room for
// as many floats in the output. With Int16 the width is 2, so sample 3 is read at byte 6.
void toFloats(const MediaApi::AudioFormat* format, const char* data, qsizetype count, float* out)
{
    const QAudioFormat qt = qtFormat(*format);
    const int width = qt.bytesPerSample();
    for (qsizetype i = 0; i < count; ++i)
        out[i] = qt.normalizedSampleValue(data + i * width);
}

QList<MediaApi::Device> videoInputs()
{
    return listOf(QMediaDevices::videoInputs(), QMediaDevices::defaultVideoInput());
}

void watchVideoInputs(QObject* parent, const std::function<void()>* changed)
{
    auto* devices = new QMediaDevices(parent);
    QObject::connect(devices, &QMediaDevices::videoInputsChanged, parent, *changed);
}

// Joins one camera to a video sink for as long as the object lives; start and stop only switch the
// camera, so a session can be started again. The frame callback gets a function that makes the
// image, so a frame nobody converts costs no conversion. With the direct connection that callback
// runs on the thread that delivers the frame and must be ready for a thread other than the GUI's.
class CameraSession final : public QObject {
public:
    CameraSession(QObject* parent, std::function<void(const MediaApi::Frame&)> frame,
                  std::function<void(const QString&)> failed)
        : QObject(parent), m_camera(new QCamera(this)), m_sink(new QVideoSink(this))
    {
        auto* session = new QMediaCaptureSession(this);
        session->setCamera(m_camera);
        session->setVideoSink(m_sink);
        // Frames may be told on the pipeline's own thread.
        connect(
            m_sink, &QVideoSink::videoFrameChanged, this,
            [frame = std::move(frame)](const QVideoFrame& f) { frame([f] { return f.toImage(); }); },
            Qt::DirectConnection);
        connect(m_camera, &QCamera::errorOccurred, this,
                [failed = std::move(failed)](QCamera::Error error, const QString& text) {
                    if (error != QCamera::NoError)
                        failed(text);
                });
    }

    bool start(const QCameraDevice& device, QString* why)
    {
        if (m_camera->cameraDevice() != device)
            m_camera->setCameraDevice(device);
        m_camera->start();
        // Success is judged right after the start: a camera that reports no error but is not
        // active counts as failed too, and then gets the fallback text. The reason is written only
        // on failure.
        if (m_camera->error() == QCamera::NoError && m_camera->isActive())
            return true;
        *why = m_camera->errorString().isEmpty() ? QStringLiteral("it does not start") : m_camera->errorString();
        // Keeps a camera that was reported as failed from coming on later.
        m_camera->stop();
        return false;
    }

    void stop() { m_camera->stop(); }

private:
    QCamera* m_camera;
    QVideoSink* m_sink;
};

QObject* newCameraSession(QObject* parent, const std::function<void(const MediaApi::Frame&)>* frame,
                          const std::function<void(const QString&)>* failed)
{
    return new CameraSession(parent, *frame, *failed);
}

// The device must come from videoInputs, because an audio entry holds another type behind the same
// pointer. An entry without a native device passes a null QCameraDevice, which Qt takes as the
// default camera.
bool startCamera(QObject* session, const MediaApi::Device* device, QString* why)
{
    const auto* camera = static_cast<const QCameraDevice*>(device->native.get());
    return static_cast<CameraSession*>(session)->start(camera ? *camera : QCameraDevice(), why);
}

void stopCamera(QObject* session)
{
    static_cast<CameraSession*>(session)->stop();
}

// Filled by position, so the order must match the fields of MediaApi. Swapping playPlayer and
// pausePlayer would still compile, as their signatures are the same.
const MediaApi kApi{newSound,          playSound,     newPlayer,        setPlayerSource,  playerSource,
                    playPlayer,        pausePlayer,   stopPlayer,       audioInputs,      watchAudioInputs,
                    defaultAudioInput, newAudioInput, startAudioInput,  audioInputError,  dropAudioInput,
                    toFloats,          videoInputs,   watchVideoInputs, newCameraSession, startCamera,
                    stopCamera};

} // namespace

// C linkage keeps the exported name unmangled, so it can be looked up as "quillmere_media_api".
// The table is static and stays valid while the module is loaded.
extern "C" Q_DECL_EXPORT const MediaApi* quillmere_media_api()
{
    return &kApi;
}
