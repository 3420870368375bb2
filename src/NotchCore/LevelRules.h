#pragma once

#include "NotchCore/AlertToast.h"
#include "NotchCore/SteadyTime.h"

#include <optional>

namespace NotchCore {

/// The default output's level as read: volume 0 to 1 and mute.
struct VolumeReading {
    double volume = 0;
    bool muted = false;
};

/// The level preferences, read by the caller at the moment of each call.
struct LevelSwitches {
    bool hudVolume = true;
    bool hudBrightness = true;
    bool alertSilent = true;
};

/// What a key or a change of the output asks of the notch.
struct LevelOutcome {
    std::optional<AlertToast> toast;
    /// The key pressed at the end of its range: the haptic bump and the notch's shake.
    bool nudge = false;
};

/// The decisions of the volume and brightness display: a level toast when the output's volume
/// changes or a brightness key is pressed, a silent toast when the output is muted or unmuted,
/// and a bump when a key presses against the end of its range. Levels are compared in single
/// precision, as the sound server and the backlight report them.
class LevelRules {
public:
    enum class Key { volumeUp, volumeDown, mute, brightnessUp, brightnessDown };

    /// The level is read this long after the key, once the system has applied it.
    static constexpr double kKeyDelay = 0.06;
    static constexpr float kUpperLimit = 0.999f;
    static constexpr float kLowerLimit = 0.001f;
    /// After a volume key at its limit, the output's own report of it shows nothing this long.
    static constexpr double kSuppression = 0.2;
    static constexpr float kBrightnessTolerance = 0.001f;

    /// Another output became the default: its level is the new starting point, no toast.
    /// Absent: it cannot be read.
    void outputChanged(std::optional<VolumeReading> level);

    /// A level key, kKeyDelay after it was pressed, with what is read then: the output's level
    /// (absent when there is no output) and the brightness (absent without a backlight).
    /// Volume keys show only when the level is already at the key's end (the output's own
    /// report shows every other change); mute shows nothing (its report does).
    LevelOutcome keyPressed(SteadyTime now, Key key, std::optional<VolumeReading> level,
                            std::optional<double> brightness, const LevelSwitches& on);

    /// The output reported a change of volume or mute. Absent: it cannot be read, and the
    /// report is dropped.
    LevelOutcome levelChanged(SteadyTime now, std::optional<VolumeReading> level, const LevelSwitches& on);

private:
    std::optional<float> m_lastVolume;
    std::optional<bool> m_lastMuted;
    std::optional<SteadyTime> m_suppressUntil;
    std::optional<float> m_lastBrightness;
};

} // namespace NotchCore
