#pragma once

#include "Platform/CaptureDevices.h"

#include <QImage>
#include <QObject>

namespace Platform {

/// A view that shows the camera's frames, given on the GUI thread; a null image clears it.
class CameraPreview {
public:
    virtual ~CameraPreview() = default;
    virtual void showFrame(const QImage& frame) = 0;
};

/// The camera of the mirror: the default camera, opened and run on the "quillmere.mirror"
/// thread, whose frames are measured for light there. GUI thread only.
class Camera : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// The cameras present, the default one marked; read afresh at each start.
    virtual QList<CaptureDevice> devices() const = 0;
    /// What the last start found; Unknown before the first.
    virtual DeviceAccess access() const = 0;
    /// The name of the camera last opened; empty before one opened.
    virtual QString deviceName() const = 0;
    virtual bool isRunning() const = 0;

    /// Opens the default camera and starts its frames; does nothing while running.
    /// accessDetermined tells how it went.
    virtual void start() = 0;
    /// Stops the frames and lets the camera go (its light goes off).
    virtual void stop() = 0;
    /// Shows the frames in `preview` while running; nullptr for none. The caller keeps the
    /// preview and takes it away (nullptr) before it goes.
    virtual void setPreview(CameraPreview* preview) = 0;

signals:
    void devicesChanged();
    /// A start came to its end: Granted when the camera runs, Denied or NoDevice when not.
    void accessDetermined(Platform::DeviceAccess access);
    /// The light of a frame, 0 to 1 (see NotchCore::MirrorMeter::lightSample); at most one every 0.5 s.
    void lightMeasured(double sample);
    /// The camera stopped on its own (unplugged, failing) while running.
    void interrupted();
};

} // namespace Platform
