#pragma once

#include "Base/NotchToast.h"
#include "NotchCore/LevelRules.h"
#include "Platform/Clock.h"
#include "Platform/EventMonitor.h"

#include <QObject>

class Prefs;

namespace Platform {
class Backlight;
class OutputVolume;
} // namespace Platform

/// Volume and brightness levels shown in the notch: a level toast when the default output's
/// volume changes or a brightness key is pressed, a silent toast when the output is muted or
/// unmuted, and a bump with a shake when a level key presses against the end of its range.
/// The keys are watched, never grabbed; the level is read kKeyDelay after a key, once the
/// desktop has applied it. Toasts go out through `toast`, the bump through `limitReached`;
/// the Shell hands both to the notch surface. GUI thread only.
class LevelHUD final : public QObject {
    Q_OBJECT

public:
    /// The machine's sources; all outlive the object. `backlight` may be null (no display
    /// whose brightness can be read).
    struct Sources {
        Platform::OutputVolume& output;
        Platform::Backlight* backlight;
        Platform::EventMonitor& keys;
    };

    LevelHUD(Sources sources, Platform::Clock& clock, const Prefs& prefs, QObject* parent = nullptr);

    /// Follows the default output and watches the level keys, once per process.
    void start();

signals:
    /// A toast to flash in the notch.
    void toast(const NotchToast& toast);
    /// A level key at the end of its range: the haptic bump and the notch's shake.
    void limitReached();

private:
    NotchCore::SteadyTime now() const;
    NotchCore::LevelSwitches switches() const;
    std::optional<NotchCore::VolumeReading> volume() const;
    void pressed(Platform::EventMonitor::LevelKey key);
    void deliver(const NotchCore::LevelOutcome& outcome);

    Sources m_sources;
    Platform::Clock& m_clock;
    const Prefs& m_prefs;
    NotchCore::LevelRules m_rules;
    bool m_started = false;
};
