#pragma once

#include "NotchCore/MirrorMeter.h"
#include "Platform/CaptureDevices.h"
#include "Platform/Clock.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace Platform {
class Camera;
class CameraPreview;
class Microphone;
class SettingsApp;
} // namespace Platform

/// The camera and microphone check of the mirror page: the default camera and microphone run
/// while the page is shown; the camera's frames give the light, the microphone the level, each
/// with its verdict. "Access" is whether the device opened. GUI thread only.
class MirrorModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// "unknown" until a start came to its end, then "granted" or "denied".
    Q_PROPERTY(QString camera READ camera NOTIFY changed)
    Q_PROPERTY(QString mic READ mic NOTIFY changed)
    /// The smoothed microphone level, 0 to 1.
    Q_PROPERTY(float level READ level NOTIFY levelChanged)
    /// The smoothed light of the picture, 0 to 1.
    Q_PROPERTY(double brightness READ brightness NOTIFY changed)
    Q_PROPERTY(QString cameraName READ cameraName NOTIFY changed)
    Q_PROPERTY(QString micName READ micName NOTIFY changed)
    Q_PROPERTY(QString lightingVerdict READ lightingVerdict NOTIFY changed)
    Q_PROPERTY(bool lightingGood READ lightingGood NOTIFY changed)
    Q_PROPERTY(QString lightingDetail READ lightingDetail NOTIFY changed)
    Q_PROPERTY(QString soundVerdict READ soundVerdict NOTIFY levelChanged)
    Q_PROPERTY(bool soundGood READ soundGood NOTIFY levelChanged)
    Q_PROPERTY(QString soundDetail READ soundDetail NOTIFY changed)
    /// The camera tile's text while it shows no picture.
    Q_PROPERTY(QString cameraPlaceholder READ cameraPlaceholder NOTIFY changed)
    /// Said when "Open settings" found no settings application; empty otherwise.
    Q_PROPERTY(QString settingsHint READ settingsHint NOTIFY changed)

public:
    /// `settings` (may be null) is the desktop's settings application.
    MirrorModel(Platform::Camera& camera, Platform::Microphone& microphone, Platform::Clock& clock,
                Platform::SettingsApp* settings, QObject* parent = nullptr);
    ~MirrorModel() override;
    /// The QML singleton: the engine's MirrorModel (see Platform::QmlInstances).
    static MirrorModel* create(QQmlEngine* engine, QJSEngine*);

    /// The page is shown: opens both devices (each start reads their access afresh) and runs
    /// the level meter.
    Q_INVOKABLE void start();
    /// The page went away: lets the devices go (the camera's light goes off); the level drops
    /// to 0, the light and the names stay.
    Q_INVOKABLE void stop();
    /// Opens the desktop's settings application on its camera page; when there is none, says so
    /// in settingsHint.
    Q_INVOKABLE void openSettings();
    /// Shows the camera's frames in `sink` (a view's); nullptr for none.
    void setPreview(Platform::CameraPreview* preview);

    QString camera() const { return name(m_camera); }
    QString mic() const { return name(m_mic); }
    float level() const { return m_level; }
    double brightness() const { return m_brightness; }
    QString cameraName() const { return m_cameraName; }
    QString micName() const { return m_micName; }
    QString lightingVerdict() const;
    bool lightingGood() const;
    QString lightingDetail() const;
    QString soundVerdict() const;
    bool soundGood() const;
    QString soundDetail() const;
    QString cameraPlaceholder() const;
    QString settingsHint() const { return m_settingsHint; }
    bool isRunning() const { return m_running; }

signals:
    void changed();
    void levelChanged();

private:
    using Access = NotchCore::MirrorMeter::Access;
    static QString name(Access access);
    static Access from(Platform::DeviceAccess access);
    void readLevel();

    Platform::Camera& m_cameraDevice;
    Platform::Microphone& m_micDevice;
    Platform::Clock& m_clock;
    Platform::SettingsApp* m_settings;
    Access m_camera = Access::unknown;
    Access m_mic = Access::unknown;
    float m_level = 0;
    double m_brightness = 0.5;
    QString m_cameraName;
    QString m_micName;
    QString m_settingsHint;
    bool m_running = false;
    Platform::TimerHandle m_meter;
};
