#pragma once

#include <QString>

#include <functional>
#include <optional>

/// How the automation actions reach the timer store: two closures that the launch installs.
/// The Shell keeps one for the process and hands it to whatever runs the actions.
struct IntentBridge {
    /// Starts a timer of the given seconds with an optional label; whether one started.
    std::function<bool(double, std::optional<QString>)> startTimer;
    /// Cancels every timer; returns how many there were.
    std::function<int()> cancelTimers;
};
