#pragma once

#include "Platform/CaptureDevices.h"

#include <QList>
#include <QMetaObject>
#include <QString>

#include <utility>

namespace Testing {

/// What the fake camera and microphone share: a start ends (through the event loop) with
/// `startResult`, a stop or a newer start drops an unfinished one, and the test sets the
/// devices and interrupts a running device.
template <class Device> class FakeCaptureDevice : public Device {
public:
    explicit FakeCaptureDevice(QString deviceName) : name(std::move(deviceName)) { }

    QList<Platform::CaptureDevice> devices() const override { return m_devices; }
    Platform::DeviceAccess access() const override { return m_access; }
    QString deviceName() const override { return m_name; }
    bool isRunning() const override { return m_running; }
    void start() override
    {
        ++starts;
        if (m_running)
            return;
        m_running = true;
        const quint64 generation = ++m_generation;
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                if (generation != m_generation)
                    return;
                m_access = startResult;
                m_running = startResult == Platform::DeviceAccess::Granted;
                if (m_running)
                    m_name = name;
                emit this->accessDetermined(startResult);
            },
            Qt::QueuedConnection);
    }
    void stop() override
    {
        ++stops;
        m_running = false;
        ++m_generation;
    }

    void setDevices(const QList<Platform::CaptureDevice>& list)
    {
        m_devices = list;
        emit this->devicesChanged();
    }
    /// The device went away while running.
    void interrupt()
    {
        m_running = false;
        m_access = Platform::DeviceAccess::Denied;
        emit this->interrupted();
    }

    Platform::DeviceAccess startResult = Platform::DeviceAccess::Granted;
    /// The name a start that succeeds gives the device.
    QString name;
    int starts = 0;
    int stops = 0;

private:
    QList<Platform::CaptureDevice> m_devices;
    Platform::DeviceAccess m_access = Platform::DeviceAccess::Unknown;
    QString m_name;
    bool m_running = false;
    quint64 m_generation = 0;
};

} // namespace Testing
