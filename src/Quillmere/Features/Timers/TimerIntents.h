#pragma once

#include "Features/Timers/IntentBridge.h"

#include <QString>

#include <optional>

/// The "Start Timer" action: starts a timer through the bridge and answers with what it did.
struct StartNotchTimer {
    /// The length in seconds.
    double duration = 0;
    /// The timer's name; absent or empty gives the default label.
    std::optional<QString> label;

    /// "That timer is too short." under a second (nothing starts), "That timer is too long."
    /// past what a timer takes, else the length spelled out in the current locale followed by
    /// " timer started." once a timer did start ("No timer was started." when none did).
    QString perform(const IntentBridge& bridge) const;
};

/// The "Cancel Timers" action: cancels every running and paused timer (a ringing one rings on).
struct CancelNotchTimers {
    /// "Cancelled." when there were timers, else "No timers are running.".
    QString perform(const IntentBridge& bridge) const;
};
