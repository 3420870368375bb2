#pragma once

#include "Base/NotchToast.h"
#include "Platform/TextMeasurer.h"

#include <QDateTime>
#include <QList>

#include <optional>

/// A countdown as the band's side area needs it.
struct BandTimer {
    QDateTime endDate;
    /// Seconds left while paused; none while running.
    std::optional<double> pausedRemaining;
};

/// Widths of the closed band's side areas for a timer, a toast or an agent, from the
/// measured widths of the texts they show.
class BandWidths {
public:
    BandWidths() = delete;

    static Platform::TextStyle timerStyle() { return {17, QFont::Normal, true, -0.4}; }
    static Platform::TextStyle toastStyle() { return {14, QFont::DemiBold, false, -0.3}; }
    static Platform::TextStyle agentStyle() { return {14, QFont::Medium, false, -0.42}; }

    /// Width of a toast's content, before the side area's padding.
    static double toastContentWidth(const NotchToast& toast, const Platform::TextMeasurer& measurer);
    /// Side-area width while a toast shows; never below 42.
    static double toastEar(const NotchToast& toast, const Platform::TextMeasurer& measurer);
    /// Side-area width of the agent band for a phase word ("Thinking", "Needs input", ...);
    /// never below 99.
    static double agentEar(const QString& phaseWord, const Platform::TextMeasurer& measurer);

    /// The timer band's text: "Done" while one rings, else the countdown of the timer that
    /// has the least time left against `now`; none when there is no timer at all.
    static std::optional<QString> timerText(bool ringing, const QList<BandTimer>& timers, const QDateTime& now);
    /// Side-area width for a timer text; never below 42.
    static double timerEar(const QString& text, const Platform::TextMeasurer& measurer);

    /// Countdown text of whole seconds rounded up: "0:43", "1:02:03".
    static QString countdown(double seconds);
};
