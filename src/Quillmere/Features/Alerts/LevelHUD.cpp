/*
 * Feeds volume changes and level keys to the level rules and emits what they decide. Changes of
 * the output go to the rules at once, while a key press waits for a short delay before the levels
 * are read. Both paths pass the current time and preferences along and end in deliver(). The rules
 * object holds the state between calls, so start() gives it a baseline volume first.
 */
#include "Features/Alerts/LevelHUD.h"

#include "Base/Prefs.h"
#include "Features/Alerts/AlertToasts.h"
#include "Platform/Backlight.h"
#include "Platform/OutputVolume.h"

LevelHUD::LevelHUD(Sources sources, Platform::Clock& clock, const Prefs& prefs, QObject* parent)
    : QObject(parent), m_sources(sources), m_clock(clock), m_prefs(prefs)
{
}

NotchCore::SteadyTime LevelHUD::now() const
{
    return NotchCore::SteadyTime(m_clock.uptime());
}

NotchCore::LevelSwitches LevelHUD::switches() const
{
    // Filled by position, so the order must match the fields of LevelSwitches.
    return {m_prefs.hudVolume(), m_prefs.hudBrightness(), m_prefs.alertSilent()};
}

// Empty when there is no current output; the rules receive that as it is.
std::optional<NotchCore::VolumeReading> LevelHUD::volume() const
{
    const auto state = m_sources.output.current();
    if (!state)
        return std::nullopt;
    return NotchCore::VolumeReading{state->volume, state->muted};
}

void LevelHUD::start()
{
    if (m_started)
        return;
    // Set before connecting, since a second round of connections would deliver each change twice.
    m_started = true;
    Platform::OutputVolume& output = m_sources.output;
    // Another output becoming the default is a new starting point, not a change to show.
    connect(&output, &Platform::OutputVolume::outputChanged, this, [this] { m_rules.outputChanged(volume()); });
    connect(&output, &Platform::OutputVolume::levelChanged, this,
            [this] { deliver(m_rules.levelChanged(now(), volume(), switches())); });
    // Started after the connections, so signals sent while it starts are not missed; the baseline
    // is then set explicitly, whether or not any came.
    output.start();
    m_rules.outputChanged(volume());
    if (m_sources.backlight)
        m_sources.backlight->start();

    Platform::EventMonitor& keys = m_sources.keys;
    connect(&keys, &Platform::EventMonitor::levelKeyPressed, this, [this](Platform::EventMonitor::LevelKey key) {
        m_clock.after(NotchCore::LevelRules::kKeyDelay, this, [this, key] { pressed(key); });
    });
    // The monitor is handed in from outside and may already be running.
    if (!keys.isRunning())
        keys.start();
}

void LevelHUD::pressed(Platform::EventMonitor::LevelKey key)
{
    using Key = NotchCore::LevelRules::Key;
    using Level = Platform::EventMonitor::LevelKey;
    Key k = Key::mute;
    switch (key) {
    case Level::volumeUp:
        k = Key::volumeUp;
        break;
    case Level::volumeDown:
        k = Key::volumeDown;
        break;
    case Level::mute:
        k = Key::mute;
        break;
    case Level::brightnessUp:
        k = Key::brightnessUp;
        break;
    case Level::brightnessDown:
        k = Key::brightnessDown;
        break;
    }
    const bool brightness = k == Key::brightnessUp || k == Key::brightnessDown;
    // The backlight is read only for its own keys, and only while its toasts are on.
    std::optional<double> level;
    if (brightness && m_sources.backlight && m_prefs.hudBrightness())
        level = m_sources.backlight->brightness();
    // The rules are asked even when `level` is empty, as it is for volume keys.
    deliver(m_rules.keyPressed(now(), k, volume(), level, switches()));
}

void LevelHUD::deliver(const NotchCore::LevelOutcome& outcome)
{
    // The two are independent: one outcome may bring a toast, a bump, both or neither, and the
    // toast goes out first.
    if (outcome.toast)
        emit toast(toNotchToast(*outcome.toast));
    if (outcome.nudge)
        emit limitReached();
}
