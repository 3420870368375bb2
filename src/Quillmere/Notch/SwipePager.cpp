#include "Notch/SwipePager.h"

#include "App/Prefs.h"
#include "Notch/Haptics.h"
#include "Notch/NotchState.h"

#include <QWheelEvent>

#include <cmath>

namespace {
constexpr double kMinDistance = 40;
constexpr double kAxisDeadZone = 1.5;
constexpr double kAxisBias = 1.3;
constexpr double kStepLimit = 26;   // rubber band where a step is possible
constexpr double kEdgeLimit = 12;   // rubber band at the first or last page
constexpr double kEdgeBumpAt = 0.6; // of the distance
constexpr double kStretch = 1.25;
} // namespace

ScrollInput ScrollInput::from(const QWheelEvent& event)
{
    ScrollInput in;
    in.dx = event.pixelDelta().x();
    in.dy = event.pixelDelta().y();
    in.precise = !event.pixelDelta().isNull();
    in.wheelX = event.angleDelta().x();
    in.wheelY = event.angleDelta().y();
    in.shift = event.modifiers().testFlag(Qt::ShiftModifier);
    switch (event.phase()) {
    case Qt::NoScrollPhase: in.phase = None; break;
    case Qt::ScrollBegin: in.phase = Began; break;
    case Qt::ScrollUpdate: in.phase = Changed; break;
    case Qt::ScrollEnd: in.phase = Ended; break;
    case Qt::ScrollMomentum: in.momentum = true; break;
    }
    return in;
}

SwipePager::SwipePager(NotchState& state, QObject* context, Animate animate)
    : m_state(state), m_animate(std::move(animate)), m_gestureGap(context, kGestureGap, [this] {
          m_inGesture = false;
          endSwipe();
      })
{
}

void SwipePager::animate(Animation animation, const std::function<void()>& change)
{
    if (m_animate)
        m_animate(animation, change);
    else
        change();
}

void SwipePager::handleScroll(const ScrollInput& event)
{
    if (!m_state.contentVisible() || m_state.snapActive() || m_state.searching())
        return;
    if (!event.precise) {
        handleWheel(event);
        return;
    }
    if (event.momentum)
        return;

    unsigned phase = event.phase;
    if (phase == ScrollInput::None) {
        // Without phases a gesture is a run of events with no quiet gap in between.
        if (!m_inGesture)
            phase = ScrollInput::Began;
        m_inGesture = true;
        m_gestureGap.start();
    }
    if (phase & (ScrollInput::Began | ScrollInput::MayBegin)) {
        m_swipeAccum = 0;
        m_swipeAxis.reset();
        m_swipeEdgeBumped = false;
    }
    if (phase & (ScrollInput::Ended | ScrollInput::Cancelled)) {
        endSwipe();
        return;
    }

    const Prefs& prefs = Prefs::shared();
    const double distance = std::max(prefs.swipeDistance(), kMinDistance);
    const double dx = prefs.reverseSwipe() ? -event.dx : event.dx;
    const double dy = event.dy;

    if (!m_swipeAxis) {
        if (std::abs(event.dx) + std::abs(dy) <= kAxisDeadZone)
            return;
        m_swipeAxis = std::abs(dx) > kAxisBias * std::abs(dy) ? Axis::Horizontal : Axis::Vertical;
    }
    if (m_swipeAxis == Axis::Vertical)
        return;

    const double now = Platform::Clock::instance().uptime();
    if (now < m_swipeHoldUntil)
        return;

    m_swipeAccum += dx;
    // Fingers moving left (a negative delta) go on to the next page.
    const int delta = m_swipeAccum < 0 ? 1 : -1;
    const QList<NotchPage> pages = prefs.pages();
    double limit = kStepLimit;
    if (m_state.canStep(delta, pages)) {
        if (std::abs(m_swipeAccum) >= distance) {
            Haptics::detent(Platform::HapticPattern::Alignment);
            m_swipeAccum = 0;
            m_swipeHoldUntil = now + std::max(prefs.swipeHold(), 0.0);
            animate(Animation::Swipe, [this, delta, pages] {
                m_state.setSwipeOffset(0);
                m_state.step(delta, pages);
            });
            return;
        }
    } else {
        limit = kEdgeLimit;
        if (!m_swipeEdgeBumped && std::abs(m_swipeAccum) >= kEdgeBumpAt * distance) {
            m_swipeEdgeBumped = true;
            Haptics::detent(Platform::HapticPattern::Generic);
        }
    }
    const double sign = m_swipeAccum < 0 ? -1.0 : 1.0;
    m_state.setSwipeOffset(sign * limit * std::tanh(std::abs(m_swipeAccum) / distance * kStretch));
}

void SwipePager::handleWheel(const ScrollInput& event)
{
    // Many desktops have no touchpad: a notch of the horizontal wheel, or of the vertical
    // wheel with Shift, is a finished swipe. The plain vertical wheel is left to the page.
    double delta = event.wheelX;
    if (delta == 0 && event.shift)
        delta = event.wheelY;
    if (delta == 0)
        return;
    const Prefs& prefs = Prefs::shared();
    if (prefs.reverseSwipe())
        delta = -delta;
    if ((delta < 0) != (m_wheelAccum < 0))
        m_wheelAccum = 0;
    // High-resolution wheels send parts of a notch.
    m_wheelAccum += delta;
    if (std::abs(m_wheelAccum) < kWheelNotch)
        return;
    m_wheelAccum = 0;
    // Turning down or right (a negative delta) goes on to the next page.
    const int step = delta < 0 ? 1 : -1;
    const QList<NotchPage> pages = prefs.pages();
    if (!m_state.canStep(step, pages)) {
        Haptics::detent(Platform::HapticPattern::Generic);
        return;
    }
    Haptics::detent(Platform::HapticPattern::Alignment);
    animate(Animation::Swipe, [this, step, pages] {
        m_state.setSwipeOffset(0);
        m_state.step(step, pages);
    });
}

void SwipePager::endSwipe()
{
    m_swipeAccum = 0;
    m_swipeAxis.reset();
    if (m_state.swipeOffset() != 0)
        animate(Animation::Settle, [this] { m_state.setSwipeOffset(0); });
}
