#pragma once

#include <chrono>
#include <optional>

namespace NotchCore {

/// Recognises two quick taps of one modifier key. Its owner feeds it the key's
/// presses and releases (with their event times) and any other key press, from one
/// thread in arrival order; it knows nothing of keys itself.
struct DoubleTapDetector {
    /// A time on one monotonic clock, as seconds since that clock's arbitrary epoch
    /// (e.g. Platform::Clock::uptime()); only differences between times are used.
    using Seconds = std::chrono::duration<double>;

    explicit DoubleTapDetector(Seconds window) : window(window) { }

    /// Longest press that counts as a tap; twice this is the longest time between
    /// the releases of the two taps.
    Seconds window;
    /// Release time of a first tap waiting for its second.
    std::optional<Seconds> lastRelease;
    /// Press time of the tap in progress.
    std::optional<Seconds> downAt;

    /// The watched key went down. A press while another modifier is held is a chord,
    /// never a tap, and breaks a pending first tap.
    void modifierDown(Seconds at, bool otherModifiers);
    /// Any other key was pressed: forget everything.
    void otherKeyPressed();
    /// The watched key was released; true when this release completes a double tap.
    /// After a double tap the detector starts afresh, so a third tap does not fire.
    bool modifierUp(Seconds at);
};

} // namespace NotchCore
