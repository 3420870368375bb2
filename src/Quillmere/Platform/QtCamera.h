#pragma once

#include "Platform/Camera.h"
#include "Platform/MediaModule.h"

#include <QMutex>
#include <QThread>

#include <atomic>
#include <functional>
#include <optional>

namespace Platform {

class CameraWorker;

/// The camera through Qt Multimedia (GStreamer's V4L2 source underneath, from the media
/// module, loaded when the camera is first wanted): the default camera of QMediaDevices in a
/// QMediaCaptureSession with a QVideoSink, made, started and stopped on the thread
/// "quillmere.mirror", where the frames are also measured. A camera
/// counts as granted when it opens: its device node opens for reading and writing and
/// QCamera starts without an error.
class QtCamera final : public Camera {
    Q_OBJECT

public:
    /// Seconds on a monotonic clock; called on whichever thread a frame comes.
    using Uptime = std::function<double()>;

    /// `uptime`: the time of the light measurements' pace; empty for the steady clock.
    explicit QtCamera(Uptime uptime = {}, QObject* parent = nullptr);
    ~QtCamera() override;

    QList<CaptureDevice> devices() const override { return m_devices; }
    DeviceAccess access() const override { return m_access; }
    QString deviceName() const override { return m_name; }
    bool isRunning() const override { return m_running; }
    void start() override;
    void stop() override;
    void setPreview(CameraPreview* preview) override;

    /// Hands a frame to the frame path, as the capture session does; from any thread. It is
    /// measured for light on the mirror thread (converted to a 32-bit image first) and shown
    /// in the preview while running.
    void takeFrame(const MediaApi::Frame& frame);

    /// What opening the device node `path` gives, and why when it is not Granted. A path
    /// that is not under /dev/ is not checked (Granted).
    static std::pair<DeviceAccess, QString> openNode(const QString& path);

private:
    friend class CameraWorker;
    void ensureThread();
    void readDevices();
    void finishStart(quint64 generation, DeviceAccess access, const QString& name);
    void cameraFailed(quint64 generation, const QString& reason);
    void showLatestFrame();

    Uptime m_uptime;
    bool m_watching = false;
    QList<CaptureDevice> m_devices;
    QThread m_thread;
    std::atomic<CameraWorker*> m_worker{nullptr};
    DeviceAccess m_access = DeviceAccess::Unknown;
    QString m_name;
    bool m_running = false;
    bool m_saidNoDevice = false;
    std::optional<MediaApi::Device> m_default;
    quint64 m_generation = 0;

    CameraPreview* m_preview = nullptr;
    std::atomic_bool m_showing{false};
    std::atomic_bool m_framePosted{false};
    QMutex m_frameLock;
    MediaApi::Frame m_latestFrame;
};

} // namespace Platform
