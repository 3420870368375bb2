#pragma once

#include "Platform/CaptureDevices.h"

#include <QObject>

namespace Platform {

/// The microphone of the mirror: the default input, heard while running, read as power
/// levels. GUI thread only.
class Microphone : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// The microphones present, the default one marked; read afresh at each start.
    virtual QList<CaptureDevice> devices() const = 0;
    /// What the last start found; Unknown before the first.
    virtual DeviceAccess access() const = 0;
    /// The name of the microphone last opened; empty before one opened.
    virtual QString deviceName() const = 0;
    virtual bool isRunning() const = 0;

    /// Opens the default microphone and starts hearing it; does nothing while running.
    /// accessDetermined tells how it went.
    virtual void start() = 0;
    virtual void stop() = 0;
    /// The power of the loudest channel in dB of full scale over the sound heard since the
    /// previous reading (the previous reading again when nothing came in between);
    /// NotchCore::MirrorMeter::kSilenceDb while stopped.
    virtual double readPower() = 0;

signals:
    void devicesChanged();
    /// A start came to its end: Granted when the microphone is heard, Denied or NoDevice when not.
    void accessDetermined(Platform::DeviceAccess access);
    /// The microphone stopped on its own (unplugged, failing) while running.
    void interrupted();
};

} // namespace Platform
