#pragma once

#include "Platform/Clock.h"

#include <QPointF>

#include <functional>
#include <optional>

class NotchState;
class QWheelEvent;

/// One scroll event as swipe paging needs it.
struct ScrollInput {
    enum Phase : unsigned {
        None = 0,       // the device reports no gesture phases (X11 touchpads)
        Began = 1,
        MayBegin = 2,
        Changed = 4,
        Ended = 8,
        Cancelled = 16,
    };

    double dx = 0;
    double dy = 0;
    /// Pixel-precise deltas (a touchpad), not the notches of a wheel.
    bool precise = true;
    /// Inertial scrolling after the fingers lifted.
    bool momentum = false;
    unsigned phase = None;
    /// A wheel's turn in eighths of a degree (120 per notch); positive is up and left.
    double wheelX = 0;
    double wheelY = 0;
    /// Shift was held: the vertical wheel scrolls sideways.
    bool shift = false;

    static ScrollInput from(const QWheelEvent& event);
};

/// Two-finger swipe paging over the open notch: the content follows the fingers with a
/// damped rubber band, a page step happens once the swipe has travelled far enough, a short
/// hold swallows the rest of that movement, and the first and last pages only stretch a
/// little and bump once. A mouse's horizontal wheel, or its vertical wheel with Shift, pages
/// once per notch instead. Pages follow Prefs.pages. GUI thread only.
class SwipePager {
public:
    enum class Axis { Horizontal, Vertical };
    /// How a change of the state is to be animated.
    enum class Animation { None, Swipe, Settle };
    /// Runs `change` inside the given animation.
    using Animate = std::function<void(Animation, const std::function<void()>& change)>;

    /// Scroll events without phases end their gesture after this quiet time.
    static constexpr double kGestureGap = 0.25;
    /// One notch of a wheel, in eighths of a degree.
    static constexpr double kWheelNotch = 120;

    /// `context` bounds the life of the gesture-gap timer (the controller).
    SwipePager(NotchState& state, QObject* context, Animate animate = {});

    void handleScroll(const ScrollInput& event);
    void endSwipe();

    double swipeAccum() const { return m_swipeAccum; }
    std::optional<Axis> swipeAxis() const { return m_swipeAxis; }

private:
    void animate(Animation animation, const std::function<void()>& change);
    void handleWheel(const ScrollInput& event);

    NotchState& m_state;
    Animate m_animate;
    double m_swipeAccum = 0;
    std::optional<Axis> m_swipeAxis;
    double m_swipeHoldUntil = -1e300; // the distant past, on Clock::uptime()
    bool m_swipeEdgeBumped = false;
    bool m_inGesture = false;
    double m_wheelAccum = 0;
    Platform::Debouncer m_gestureGap;
};
