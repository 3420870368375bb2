#include "Platform/QtCamera.h"

#include "NotchCore/MirrorMeter.h"
#include "Platform/Log.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>

#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

namespace Platform {

/// Lives on the mirror thread: the capture session and the light measurement.
class CameraWorker final : public QObject {
public:
    explicit CameraWorker(QtCamera* owner) : m_owner(owner) { }

    void open(const MediaApi::Device& device, quint64 generation)
    {
        const auto [node, reason] = QtCamera::openNode(QString::fromUtf8(device.id));
        if (node != DeviceAccess::Granted) {
            Log::info(
                QStringLiteral("Cannot open the camera %1 because %2").arg(Log::escaped(device.description), reason));
            report(generation, node, device.description);
            return;
        }
        ensureSession();
        m_gate.reset();
        // An error while starting is this start's answer, not an interruption of a running camera.
        m_generation = 0;
        QString why;
        if (!media()->startCamera(m_session, &device, &why)) {
            Log::info(
                QStringLiteral("Cannot open the camera %1 because %2").arg(Log::escaped(device.description), why));
            report(generation, DeviceAccess::Denied, device.description);
            return;
        }
        m_generation = generation;
        report(generation, DeviceAccess::Granted, device.description);
    }

    void close()
    {
        if (m_session)
            media()->stopCamera(m_session);
        m_gate.reset();
    }

    void measure(const MediaApi::Frame& frame, double now)
    {
        try {
            if (!m_gate.due(NotchCore::SteadyTime(now)))
                return;
            QImage image = frame();
            if (image.isNull())
                return;
            m_gate.mark(NotchCore::SteadyTime(now));
            // Byte 1 of each pixel is green in these; anything else is made so first.
            switch (image.format()) {
            case QImage::Format_RGB32:
            case QImage::Format_ARGB32:
            case QImage::Format_ARGB32_Premultiplied:
            case QImage::Format_RGBX8888:
            case QImage::Format_RGBA8888:
            case QImage::Format_RGBA8888_Premultiplied:
                break;
            default:
                image = image.convertToFormat(QImage::Format_RGB32);
            }
            const auto sample =
                NotchCore::MirrorMeter::lightSample({{image.constBits(), std::size_t(image.sizeInBytes())},
                                                     image.width(),
                                                     image.height(),
                                                     image.bytesPerLine()});
            if (!sample)
                return;
            QtCamera* owner = m_owner;
            const double value = *sample;
            QMetaObject::invokeMethod(
                owner, [owner, value] { emit owner->lightMeasured(value); }, Qt::QueuedConnection);
        } catch (const std::exception& e) {
            Log::info(QStringLiteral("Camera: measuring a frame failed: ") + QString::fromUtf8(e.what()));
        } catch (...) {
            Log::info(QStringLiteral("Camera: measuring a frame failed"));
        }
    }

private:
    void ensureSession()
    {
        if (m_session)
            return;
        // Frames may be told on the pipeline's own thread; takeFrame() is safe from any.
        QtCamera* owner = m_owner;
        const std::function<void(const MediaApi::Frame&)> frame = [owner](const MediaApi::Frame& f) {
            owner->takeFrame(f);
        };
        const std::function<void(const QString&)> failed = [this](const QString& text) {
            QtCamera* owner = m_owner;
            const quint64 generation = m_generation;
            QMetaObject::invokeMethod(
                owner, [owner, generation, text] { owner->cameraFailed(generation, text); }, Qt::QueuedConnection);
        };
        m_session = media()->newCameraSession(this, &frame, &failed);
    }

    void report(quint64 generation, DeviceAccess access, const QString& name)
    {
        QtCamera* owner = m_owner;
        QMetaObject::invokeMethod(
            owner, [owner, generation, access, name] { owner->finishStart(generation, access, name); },
            Qt::QueuedConnection);
    }

    QtCamera* m_owner;
    QObject* m_session = nullptr;
    NotchCore::MirrorMeter::LightThrottle m_gate;
    quint64 m_generation = 0;
};

QtCamera::QtCamera(Uptime uptime, QObject* parent) : Camera(parent), m_uptime(std::move(uptime))
{
    if (!m_uptime) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        m_uptime = [timer] { return double(timer->nsecsElapsed()) / 1e9; };
    }
    m_thread.setObjectName(QStringLiteral("quillmere.mirror"));
}

QtCamera::~QtCamera()
{
    if (m_worker) {
        // The worker and the session (which lets the camera go) are deleted as the thread ends,
        // on the thread.
        m_thread.quit();
        m_thread.wait();
    }
}

void QtCamera::ensureThread()
{
    if (m_worker)
        return;
    auto* worker = new CameraWorker(this);
    worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, worker, &QObject::deleteLater);
    m_thread.start();
    m_worker = worker;
}

void QtCamera::readDevices()
{
    // The device watch loads Qt Multimedia's backend (GStreamer and its plugins), so it is made
    // when the camera is first wanted, not at start; on the GUI thread, where start() runs.
    if (!media())
        return;
    if (!m_watching) {
        m_watching = true;
        const std::function<void()> changed = [this] { readDevices(); };
        media()->watchVideoInputs(this, &changed);
    }
    QList<CaptureDevice> list;
    std::optional<MediaApi::Device> standard;
    for (const MediaApi::Device& device : media()->videoInputs()) {
        list << CaptureDevice{device.id, device.description, device.isDefault};
        if (device.isDefault)
            standard = device;
    }
    m_default = standard;
    if (!list.isEmpty())
        m_saidNoDevice = false;
    if (list == m_devices)
        return;
    m_devices = list;
    emit devicesChanged();
}

void QtCamera::start()
{
    if (m_running)
        return;
    // Qt 6.4 does not tell of every device that comes or goes: the list is read afresh here.
    readDevices();
    m_running = true;
    const quint64 generation = ++m_generation;
    if (!m_default) {
        if (!m_saidNoDevice) {
            m_saidNoDevice = true;
            Log::info(QStringLiteral("Cannot show the camera because no camera is connected"));
        }
        QMetaObject::invokeMethod(
            this, [this, generation] { finishStart(generation, DeviceAccess::NoDevice, {}); }, Qt::QueuedConnection);
        return;
    }
    ensureThread();
    CameraWorker* worker = m_worker;
    QMetaObject::invokeMethod(worker, [worker, device = *m_default, generation] { worker->open(device, generation); });
    m_showing = m_preview != nullptr;
}

void QtCamera::stop()
{
    if (!m_running)
        return;
    m_running = false;
    ++m_generation;
    m_showing = false;
    if (CameraWorker* worker = m_worker)
        QMetaObject::invokeMethod(worker, [worker] { worker->close(); });
    if (m_preview)
        m_preview->showFrame(QImage());
}

void QtCamera::setPreview(CameraPreview* preview)
{
    m_preview = preview;
    m_showing = preview && m_running;
}

void QtCamera::finishStart(quint64 generation, DeviceAccess access, const QString& name)
{
    // A stop (or a newer start) came since: its own end is what counts.
    if (generation != m_generation)
        return;
    m_access = access;
    if (access == DeviceAccess::Granted)
        m_name = name;
    else
        m_running = false;
    emit accessDetermined(access);
}

void QtCamera::cameraFailed(quint64 generation, const QString& reason)
{
    if (generation != m_generation || !m_running)
        return;
    Log::info(QStringLiteral("The camera %1 stopped: %2").arg(Log::escaped(m_name), reason));
    stop();
    m_access = DeviceAccess::Denied;
    emit interrupted();
}

void QtCamera::takeFrame(const MediaApi::Frame& frame)
{
    // Frames of the session come after the worker made it; others (given on the GUI thread)
    // may be the first thing the thread sees.
    if (QThread::currentThread() == thread())
        ensureThread();
    CameraWorker* worker = m_worker;
    // The frame's time is when it came, however long the mirror thread takes to get to it.
    if (worker) {
        const double now = m_uptime();
        QMetaObject::invokeMethod(worker, [worker, frame, now] { worker->measure(frame, now); });
    }
    if (!m_showing)
        return;
    {
        QMutexLocker lock(&m_frameLock);
        m_latestFrame = frame;
    }
    // One hand-over at a time: a view that falls behind skips frames instead of queueing them.
    if (!m_framePosted.exchange(true))
        QMetaObject::invokeMethod(this, &QtCamera::showLatestFrame, Qt::QueuedConnection);
}

void QtCamera::showLatestFrame()
{
    MediaApi::Frame frame;
    {
        QMutexLocker lock(&m_frameLock);
        frame = std::exchange(m_latestFrame, MediaApi::Frame());
        m_framePosted = false;
    }
    if (m_showing && m_preview && frame)
        m_preview->showFrame(frame());
}

std::pair<DeviceAccess, QString> QtCamera::openNode(const QString& path)
{
    if (!path.startsWith(QLatin1String("/dev/")))
        return {DeviceAccess::Granted, {}};
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return {DeviceAccess::Granted, {}};
    }
    const int error = errno;
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return {DeviceAccess::NoDevice, QStringLiteral("%1 is gone").arg(path)};
    case EACCES:
    case EPERM:
        return {
            DeviceAccess::Denied,
            QStringLiteral("this user may not use %1 (it usually takes membership of the group \"video\")").arg(path)};
    case EBUSY:
        return {DeviceAccess::Denied, QStringLiteral("another program is using it")};
    default:
        return {DeviceAccess::Denied,
                QStringLiteral("%1 cannot be opened (%2)").arg(path, QString::fromLocal8Bit(std::strerror(error)))};
    }
}

} // namespace Platform
