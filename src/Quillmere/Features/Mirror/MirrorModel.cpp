/*
 * Runs the camera and microphone together and turns their reports into access states, smoothed
 * values and verdicts for the page. Device signals update the stored state at any time, while a
 * repeating timer between start() and stop() polls the microphone's power. The verdicts are not
 * stored: each getter works them out from the current access and reading. Two signals split the
 * news, levelChanged() for what moves with the sound and changed() for the rest.
 */
#include "Features/Mirror/MirrorModel.h"

#include "Platform/Camera.h"
#include "Platform/Microphone.h"
#include "Platform/QmlInstances.h"
#include "Platform/SettingsApp.h"

namespace Meter = NotchCore::MirrorMeter;

namespace {
QString text(std::string_view s)
{
    // The size is passed along because a string_view need not end in a null character.
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
} // namespace

MirrorModel::MirrorModel(Platform::Camera& camera, Platform::Microphone& microphone, Platform::Clock& clock,
                         Platform::SettingsApp* settings, QObject* parent)
    : QObject(parent), m_cameraDevice(camera), m_micDevice(microphone), m_clock(clock), m_settings(settings)
{
    connect(&camera, &Platform::Camera::accessDetermined, this, [this](Platform::DeviceAccess access) {
        // A start that a stop overtook still ends here; the state it found is kept.
        m_camera = from(access);
        // The name is read only once access is granted; after a refusal the last known name stays.
        if (access == Platform::DeviceAccess::Granted)
            m_cameraName = m_cameraDevice.deviceName();
        emit changed();
    });
    connect(&camera, &Platform::Camera::lightMeasured, this, [this](double sample) {
        // Each sample is blended into the previous value, which stop() keeps, so a new start
        // continues from the last light.
        m_brightness = Meter::nextBrightness(m_brightness, sample);
        emit changed();
    });
    connect(&camera, &Platform::Camera::interrupted, this, [this] {
        // Asks the device for its access again, since an interruption alone does not tell whether
        // it was refused.
        m_camera = from(m_cameraDevice.access());
        emit changed();
    });
    connect(&microphone, &Platform::Microphone::accessDetermined, this, [this](Platform::DeviceAccess access) {
        m_mic = from(access);
        if (access == Platform::DeviceAccess::Granted)
            m_micName = m_micDevice.deviceName();
        emit changed();
        // The sound verdict depends on access too, but its properties listen to levelChanged(), so
        // both signals are needed.
        emit levelChanged();
    });
    connect(&microphone, &Platform::Microphone::interrupted, this, [this] {
        m_mic = from(m_micDevice.access());
        emit changed();
        emit levelChanged();
    });
}

MirrorModel::~MirrorModel() = default;

MirrorModel* MirrorModel::create(QQmlEngine* engine, QJSEngine*)
{
    return Platform::QmlInstances::create<MirrorModel>(engine);
}

QString MirrorModel::name(Access access)
{
    switch (access) {
    case Access::granted:
        return QStringLiteral("granted");
    case Access::denied:
        return QStringLiteral("denied");
    case Access::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

// A missing device counts as denied, so the page has three states to tell apart.
MirrorModel::Access MirrorModel::from(Platform::DeviceAccess access)
{
    switch (access) {
    case Platform::DeviceAccess::Granted:
        return Access::granted;
    case Platform::DeviceAccess::Denied:
    case Platform::DeviceAccess::NoDevice:
        return Access::denied;
    case Platform::DeviceAccess::Unknown:
        break;
    }
    return Access::unknown;
}

void MirrorModel::start()
{
    m_running = true;
    m_settingsHint.clear();
    // The camera first, as a person checking a call looks before speaking.
    m_cameraDevice.start();
    m_micDevice.start();
    // A repeated start() replaces the running timer, keeping one poll per interval.
    m_meter.cancel();
    m_meter = m_clock.every(Meter::kLevelInterval, this, [this] { readLevel(); });
    emit changed();
}

void MirrorModel::stop()
{
    m_running = false;
    m_meter.cancel();
    m_cameraDevice.stop();
    m_micDevice.stop();
    // The timer is already cancelled, so the level cannot fade by itself and is set to 0 here.
    m_level = 0;
    emit levelChanged();
}

void MirrorModel::readLevel()
{
    // Without access the microphone is not read; the silence target lets the level settle through
    // the same smoothing.
    const float target = m_mic == Access::granted ? Meter::levelTarget(float(m_micDevice.readPower()))
                                                  : Meter::levelTarget(Meter::kSilenceDb);
    const float next = Meter::nextLevel(m_level, target);
    // A level that has settled emits nothing, which spares the views an update at every tick.
    if (next == m_level)
        return;
    m_level = next;
    emit levelChanged();
}

void MirrorModel::openSettings()
{
    // A null settings object and a failed open() both end in the hint.
    if (m_settings && m_settings->open(Platform::SettingsApp::Panel::Camera)) {
        m_settingsHint.clear();
    } else {
        m_settingsHint = QStringLiteral("No settings application found. Check the camera's connection and "
                                        "that your user may use it (the video group).");
    }
    emit changed();
}

void MirrorModel::setPreview(Platform::CameraPreview* preview)
{
    m_cameraDevice.setPreview(preview);
}

QString MirrorModel::lightingVerdict() const
{
    return text(Meter::lighting(m_camera, m_brightness).text);
}

bool MirrorModel::lightingGood() const
{
    return Meter::lighting(m_camera, m_brightness).good;
}

QString MirrorModel::lightingDetail() const
{
    return QString::fromStdString(Meter::lightingDetail(m_cameraName.toStdString()));
}

QString MirrorModel::soundVerdict() const
{
    return text(Meter::sound(m_mic, m_level).text);
}

bool MirrorModel::soundGood() const
{
    return Meter::sound(m_mic, m_level).good;
}

QString MirrorModel::soundDetail() const
{
    return QString::fromStdString(Meter::soundDetail(m_micName.toStdString(), m_mic));
}

QString MirrorModel::cameraPlaceholder() const
{
    return text(Meter::cameraPlaceholder(m_camera));
}
