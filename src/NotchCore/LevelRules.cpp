/*
 * Decides which toast or bump follows a level key or a report from the output, keeping only the
 * last levels seen and the end of a quiet period. A volume key at its limit shows the level itself
 * and starts that period, so that levelChanged() does not show it again. The caller supplies the
 * time and fresh readings, so nothing here reads a clock or a device.
 */
#include "NotchCore/LevelRules.h"

#include <cmath>

namespace NotchCore {

namespace {

Toast::Level level(Toast::LevelKind kind, double value, bool muted)
{
    return Toast::Level{kind, value, muted};
}

} // namespace

void LevelRules::outputChanged(std::optional<VolumeReading> level)
{
    // Forgetting an unreadable level means the next report counts as a volume change, but cannot
    // count as a change of mute.
    m_lastVolume = level ? std::optional<float>(static_cast<float>(level->volume)) : std::nullopt;
    m_lastMuted = level ? std::optional<bool>(level->muted) : std::nullopt;
}

LevelOutcome LevelRules::keyPressed(SteadyTime now, Key key, std::optional<VolumeReading> reading,
                                    std::optional<double> brightness, const LevelSwitches& on)
{
    LevelOutcome out;
    switch (key) {
    case Key::volumeUp:
    case Key::volumeDown: {
        if (!on.hudVolume || !reading)
            return out;
        const float volume = static_cast<float>(reading->volume);
        const bool atEnd = key == Key::volumeUp ? volume >= kUpperLimit : volume <= kLowerLimit;
        if (!atEnd)
            return out;
        // A key at 10.0 s silences volume toasts up to and including 10.2 s.
        m_suppressUntil = now + SteadyTime(kSuppression);
        out.toast = level(Toast::LevelKind::volume, reading->volume, reading->muted);
        out.nudge = true;
        return out;
    }
    case Key::mute:
        return out;
    case Key::brightnessUp:
    case Key::brightnessDown: {
        if (!on.hudBrightness || !brightness)
            return out;
        const float b = static_cast<float>(*brightness);
        out.toast = level(Toast::LevelKind::brightness, *brightness, false);
        // Going from 0.95 to 1.0 only shows the level; another press that still reads 1.0 also
        // nudges. With no earlier brightness there is no nudge.
        const bool atEnd = key == Key::brightnessUp ? b >= kUpperLimit : b <= kLowerLimit;
        // The first press at the end shows the level; each further press there also bumps.
        out.nudge = atEnd && m_lastBrightness && std::fabs(*m_lastBrightness - b) < kBrightnessTolerance;
        m_lastBrightness = b;
        return out;
    }
    }
    return out;
}

LevelOutcome LevelRules::levelChanged(SteadyTime now, std::optional<VolumeReading> reading, const LevelSwitches& on)
{
    LevelOutcome out;
    if (!reading)
        return out;
    const float volume = static_cast<float>(reading->volume);
    const bool muted = reading->muted;
    const auto remember = [&] {
        m_lastVolume = volume;
        m_lastMuted = muted;
    };
    // A mute change takes precedence over the volume toast and ignores the quiet period. With
    // alertSilent off it falls through and counts as an ordinary change below.
    if (m_lastMuted && *m_lastMuted != muted && on.alertSilent) {
        out.toast = Toast::Silent{muted};
        remember();
        return out;
    }
    const bool changed = !m_lastVolume || *m_lastVolume != volume || !m_lastMuted || *m_lastMuted != muted;
    if (changed && (!m_suppressUntil || now > *m_suppressUntil) && on.hudVolume)
        out.toast = level(Toast::LevelKind::volume, reading->volume, muted);
    // Levels are remembered even when no toast was shown, so a silenced change does not appear
    // with a later report.
    remember();
    return out;
}

} // namespace NotchCore
