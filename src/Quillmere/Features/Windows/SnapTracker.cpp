/*
 * Feeds the pointer's presses, drags and releases to the core's snap gesture and carries out the
 * effects it returns. While it handles an event, the gesture can ask about windows, notches and
 * settings through the SnapWorld overrides at the end, which answer from the collaborators in
 * window space. The effects then go through apply() to the notches, the haptics and the preview. A
 * drop is the exception: it waits on the clock, then looks the notch up again before the window is
 * moved.
 */
#include "Features/Windows/SnapTracker.h"

#include "Base/Prefs.h"
#include "Features/Windows/SnapPreviewWindow.h"
#include "Features/Windows/WindowService.h"
#include "Platform/Clock.h"
#include "Platform/EventMonitor.h"
#include "Platform/HapticsBackend.h"
#include "Platform/Log.h"
#include "Platform/ScreenSpace.h"

#include <algorithm>
#include <type_traits>

using NotchCore::SnapGesture;

namespace {

// Built anew for each conversion, so a change of screens in the middle of a drag counts from the
// next event.
Platform::ScreenSpace spaceOf(const Platform::Screens& screens)
{
    return Platform::ScreenSpace::of(screens.screens());
}

} // namespace

// Collaborators holds references, so everything in it must outlive the tracker.
SnapTracker::SnapTracker(const Collaborators& collaborators, QObject* parent)
    : QObject(parent), m_c(collaborators), m_preview(std::make_unique<SnapPreviewWindow>())
{
}

SnapTracker::~SnapTracker() = default;

// Each call connects the signals again, so a second call would handle every event twice.
void SnapTracker::start()
{
    Platform::EventMonitor* monitor = &m_c.monitor;
    connect(monitor, &Platform::EventMonitor::leftMouseDown, this, &SnapTracker::mouseDown);
    connect(monitor, &Platform::EventMonitor::pointerMoved, this, [this](QPoint p, bool leftDragging) {
        if (leftDragging)
            mouseDragged(p);
    });
    // The release passes no point on; the gesture works from what the press and the drags told it.
    connect(monitor, &Platform::EventMonitor::leftMouseUp, this, [this] { mouseUp(); });
    // The notch manager starts the monitor; a session without global input has said so.
    if (!monitor->isRunning())
        monitor->start();
}

void SnapTracker::demo()
{
    const std::optional<SnapSurface::Notch> active = m_c.notches.active();
    if (!active)
        return;
    // Only the number is kept for the timer, as the Notch is a snapshot that will be out of date
    // by then.
    const int id = active->id;
    apply(m_gesture.demo(*this, describe(*active)));
    m_c.clock.after(SnapGesture::kDemoHold.count(), this, [this, id] { apply(m_gesture.demoEnded(id)); });
}

void SnapTracker::mouseDown(QPoint global)
{
    // A window manager can come (or go) while we run; asked once per gesture.
    m_c.windows.refreshTrust();
    apply(m_gesture.mouseDown(*this, spaceOf(m_c.screens).toWindowSpace(QPointF(global))));
}

void SnapTracker::mouseDragged(QPoint global)
{
    const SnapGesture::Seconds now{m_c.clock.uptime()};
    apply(m_gesture.mouseDragged(*this, spaceOf(m_c.screens).toWindowSpace(QPointF(global)), now));
}

void SnapTracker::mouseUp()
{
    apply(m_gesture.mouseUp(*this));
}

// Carries out the effects in list order. The chain of type tests has no final else, so a new
// effect type without a branch here still compiles and does nothing.
void SnapTracker::apply(const SnapGesture::Effects& effects)
{
    for (const SnapGesture::Effect& effect : effects) {
        std::visit(
            [this](const auto& e) {
                using E = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<E, SnapGesture::OpenPicker>) {
                    m_c.notches.openPicker(e.notch);
                } else if constexpr (std::is_same_v<E, SnapGesture::Close>) {
                    m_c.notches.close(e.notch);
                } else if constexpr (std::is_same_v<E, SnapGesture::SetHit>) {
                    m_c.notches.setSnapHit(e.notch, e.hit);
                } else if constexpr (std::is_same_v<E, SnapGesture::Tick>) {
                    m_c.haptics.perform(Platform::HapticPattern::Alignment);
                } else if constexpr (std::is_same_v<E, SnapGesture::ShowPreview>) {
                    // toAlignedRect() rounds outwards: a span from 10.4 to 20.2 becomes 10 to 21.
                    // drop() rounds the same way, so equal frames give equal rectangles.
                    m_preview->show(spaceOf(m_c.screens).fromWindowSpace(e.frame).toAlignedRect());
                } else if constexpr (std::is_same_v<E, SnapGesture::HidePreview>) {
                    m_preview->hide();
                } else if constexpr (std::is_same_v<E, SnapGesture::Drop>) {
                    drop(e);
                }
            },
            effect);
    }
}

void SnapTracker::drop(const SnapGesture::Drop& drop)
{
    // The frame and the gap are read when the move happens, not at mouse-up.
    m_c.clock.after(SnapGesture::kDropDelay.count(), this, [this, drop] {
        const QString zone = QString::fromStdString(drop.zoneId);
        const std::optional<NotchCore::SnapNotch> target = notch(drop.notch);
        // The notch can go away during the delay. Then no window moves, and the log line is the
        // one for a move that failed.
        if (!target) {
            Log::info(QString::fromStdString(SnapGesture::dropLogLine(drop.zoneId, false)));
            return;
        }
        // Resolved against the visible frame rather than the whole screen, so the window keeps to
        // the part that windows may fill.
        const NotchCore::Rect frame = NotchCore::resolve(drop.zone, target->visibleFrame, windowGap());
        const QRect global = spaceOf(m_c.screens).fromWindowSpace(frame).toAlignedRect();
        const auto id = static_cast<Platform::WindowId>(drop.window);
        // Said once the window manager has shown whether the window went there.
        m_c.windows.moveAndRaise(id, global, [zone = drop.zoneId](bool moved) {
            Log::info(QString::fromStdString(SnapGesture::dropLogLine(zone, moved)));
        });
    });
}

NotchCore::SnapNotch SnapTracker::describe(const SnapSurface::Notch& notch) const
{
    // One space converts all the rectangles below, so they agree with each other.
    const Platform::ScreenSpace space = spaceOf(m_c.screens);
    NotchCore::SnapNotch n;
    n.id = notch.id;
    n.snapActive = notch.snapActive;
    n.snapHit = notch.snapHit;
    n.screenFrame = space.toWindowSpace(QRectF(notch.screenFrame));
    // The service takes and returns Qt coordinates, so only its answer is converted.
    n.visibleFrame = space.toWindowSpace(QRectF(m_c.windows.visibleFrame(notch.screenFrame)));
    n.hoverRect = space.toWindowSpace(notch.hoverRect);
    n.shapeRect = space.toWindowSpace(notch.shapeRect);
    return n;
}

bool SnapTracker::snappingAllowed() const
{
    // trusted() is the value noted at the last refreshTrust(), which mouseDown() calls before the
    // gesture sees the press.
    return m_c.prefs.snapEnabled() && m_c.windows.trusted();
}

std::optional<NotchCore::WindowHandle> SnapTracker::windowAt(NotchCore::Point point) const
{
    const QPointF global = spaceOf(m_c.screens).fromWindowSpace(point);
    if (const auto w = m_c.windows.windowAt(global.toPoint()))
        return w->id;
    return std::nullopt;
}

std::optional<NotchCore::Rect> SnapTracker::frame(NotchCore::WindowHandle window) const
{
    if (const auto f = m_c.windows.frame(static_cast<Platform::WindowId>(window)))
        return spaceOf(m_c.screens).toWindowSpace(QRectF(*f));
    return std::nullopt;
}

std::optional<NotchCore::SnapNotch> SnapTracker::notchAt(NotchCore::Point point) const
{
    if (const auto n = m_c.notches.notchAt(spaceOf(m_c.screens).fromWindowSpace(point)))
        return describe(*n);
    return std::nullopt;
}

std::optional<NotchCore::SnapNotch> SnapTracker::notch(int id) const
{
    // Asked of the surface each time and not cached, which is how drop() finds out that a notch
    // has gone.
    if (const auto n = m_c.notches.notch(id))
        return describe(*n);
    return std::nullopt;
}

NotchCore::Point SnapTracker::pickerPoint(int id, NotchCore::Point point) const
{
    // The point goes in as window space but the result is in strip coordinates, so it is not
    // converted back.
    const QPointF local = m_c.notches.pickerPoint(id, spaceOf(m_c.screens).fromWindowSpace(point));
    return {local.x(), local.y()};
}

double SnapTracker::windowGap() const
{
    return m_c.prefs.windowGap();
}
