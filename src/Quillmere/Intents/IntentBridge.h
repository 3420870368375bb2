#pragma once

#include <QString>

#include <functional>
#include <optional>

/// How the automation actions reach the timer store. Empty until the launch installs them.
struct IntentBridge {
    /// Starts a timer of the given seconds with an optional label.
    static inline std::function<void(double, std::optional<QString>)> startTimer;
    /// Cancels every timer; returns how many there were.
    static inline std::function<int()> cancelTimers;
};
