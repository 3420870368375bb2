#pragma once

#include "Platform/Camera.h"

#include <QPointer>
#include <QVideoSink>

namespace Testing {

/// A camera the test drives: a start ends (through the event loop) with `startResult`; light
/// samples and interruptions are sent by the test.
class FakeCamera final : public Platform::Camera {
public:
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
                emit accessDetermined(startResult);
            },
            Qt::QueuedConnection);
    }
    void stop() override
    {
        ++stops;
        m_running = false;
        ++m_generation;
    }
    void setPreview(QVideoSink* sink) override { preview = sink; }

    void setDevices(const QList<Platform::CaptureDevice>& list)
    {
        m_devices = list;
        emit devicesChanged();
    }
    /// A frame of this light was measured.
    void measure(double sample) { emit lightMeasured(sample); }
    /// The camera went away while running.
    void interrupt()
    {
        m_running = false;
        m_access = Platform::DeviceAccess::Denied;
        emit interrupted();
    }

    Platform::DeviceAccess startResult = Platform::DeviceAccess::Granted;
    QString name = QStringLiteral("Test Camera");
    QPointer<QVideoSink> preview;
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
