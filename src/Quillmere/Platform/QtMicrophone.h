#pragma once

#include "NotchCore/MirrorMeter.h"
#include "Platform/MediaModule.h"
#include "Platform/Microphone.h"

#include <QByteArray>

#include <vector>

class QIODevice;

namespace Platform {

/// The microphone through Qt Multimedia (from the media module, loaded when the microphone
/// is first wanted): the default input of QMediaDevices (the sound server's default source)
/// heard with a QAudioSource on the GUI thread, its samples summed per channel for readPower(). A microphone counts as granted when its stream opens.
class QtMicrophone final : public Microphone {
    Q_OBJECT

public:
    explicit QtMicrophone(QObject* parent = nullptr);
    ~QtMicrophone() override;

    QList<CaptureDevice> devices() const override { return m_devices; }
    DeviceAccess access() const override { return m_access; }
    QString deviceName() const override { return m_name; }
    bool isRunning() const override { return m_source != nullptr; }
    void start() override;
    void stop() override;
    double readPower() override;

private:
    void readDevices();
    void readSamples();
    void finishStart(DeviceAccess access);

    bool m_watching = false;
    QList<CaptureDevice> m_devices;
    QObject* m_source = nullptr;
    QIODevice* m_io = nullptr;
    MediaApi::AudioFormat m_format;
    NotchCore::MirrorMeter::PowerMeter m_meter;
    std::vector<float> m_scratch;
    QByteArray m_carry;
    DeviceAccess m_access = DeviceAccess::Unknown;
    QString m_name;
    bool m_saidNoDevice = false;
    quint64 m_generation = 0;
};

} // namespace Platform
