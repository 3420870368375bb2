/*
 * Turns pointer events into a list of effects that the caller carries out in order; nothing here
 * touches a window or notch itself. A drag passes through stages: the press is remembered, a
 * window is grabbed, the window is seen to move, and then the pointer opens a picker or picks a
 * zone. Picker state is read back from SnapWorld at each event, so effects must be applied before
 * the next one arrives. m_active outlives a single press and records which notch this gesture
 * opened.
 */
#include "NotchCore/SnapGesture.h"

#include "NotchCore/SnapLayout.h"

#include <cmath>

namespace NotchCore {

namespace {

double distance(Point a, Point b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Gives null for an index out of range, so a hit that does not fit the current layouts leads to no
// drop and no preview.
const SnapZone* zoneOf(const SnapHit& hit)
{
    const auto& layouts = SnapLayouts::all();
    if (hit.layout < 0 || static_cast<std::size_t>(hit.layout) >= layouts.size())
        return nullptr;
    const auto& zones = layouts[static_cast<std::size_t>(hit.layout)].zones;
    if (hit.zone < 0 || static_cast<std::size_t>(hit.zone) >= zones.size())
        return nullptr;
    return &zones[static_cast<std::size_t>(hit.zone)];
}

} // namespace

// Leaves m_active alone, since a picker may still be open and would otherwise lose its Close.
void SnapGesture::resetGesture()
{
    m_grab = Grab::none;
    m_window = 0;
    m_grabbedOrigin.reset();
    m_isWindowDrag = false;
}

SnapGesture::Effects SnapGesture::mouseDown(const SnapWorld& world, Point pointer)
{
    resetGesture();
    if (world.snappingAllowed())
        m_downPoint = pointer;
    return {};
}

SnapGesture::Effects SnapGesture::mouseDragged(const SnapWorld& world, Point pointer, Seconds now)
{
    Effects effects;
    if (!world.snappingAllowed())
        return effects;

    if (m_grab == Grab::none) {
        // A distance of exactly kGrabDistance is still a click, not a drag.
        if (!(distance(m_downPoint, pointer) > kGrabDistance))
            return effects;
        // The window under the press, not under the pointer now.
        if (const auto window = world.windowAt(m_downPoint)) {
            // If the frame cannot be read, m_grabbedOrigin stays empty and this gesture never
            // becomes a window drag.
            m_grab = Grab::window;
            m_window = *window;
            if (const auto frame = world.frame(*window))
                m_grabbedOrigin = Point{frame->x, frame->y};
        } else {
            // Remembers the miss, so that later events of this drag do not ask for the window
            // again.
            m_grab = Grab::noWindow;
        }
        return effects;
    }
    if (m_grab == Grab::noWindow)
        return effects;

    if (!m_isWindowDrag) {
        // Limits how often the frame is read: after a check at 1.00 s the next comes later than
        // 1.05 s. Once the window has moved, this block is skipped and its frame is no longer
        // read.
        if (m_lastCheck && !(now - *m_lastCheck > kCheckInterval))
            return effects;
        m_lastCheck = now;
        // Selecting text or dragging inside a window never moves the window itself.
        const auto frame = world.frame(m_window);
        if (!frame || !m_grabbedOrigin || !(distance(Point{frame->x, frame->y}, *m_grabbedOrigin) > kMoveThreshold))
            return effects;
        m_isWindowDrag = true;
    }

    const auto notch = world.notchAt(pointer);
    if (!notch)
        return effects;
    // One picker at a time: reaching another notch's screen closes the earlier one, unless that
    // notch has gone.
    if (m_active && *m_active != notch->id) {
        if (world.notch(*m_active))
            effects.emplace_back(Close{*m_active});
        m_active.reset();
    }

    if (notch->snapActive) {
        const Point local = world.pickerPoint(notch->id, pointer);
        const auto hit = SnapGeometry::hitTest(local, SnapLayouts::all(), kPickerWidth);
        // Effects are sent on a change of zone, so resting inside one does not tick again. This
        // relies on SetHit having reached the notch's snapHit.
        if (hit != notch->snapHit) {
            effects.emplace_back(SetHit{notch->id, hit});
            if (hit)
                effects.emplace_back(Tick{});
            updatePreview(effects, hit, *notch, world.windowGap());
        }
        // Comes after the hit test, so a HidePreview here overrides a ShowPreview added above.
        // Returning afterwards keeps the strip test from reopening the picker in the same event.
        const Rect grown = notch->shapeRect.insetBy(-kCancelMarginX, -kCancelMarginY);
        if (!grown.contains(pointer)) {
            effects.emplace_back(HidePreview{});
            effects.emplace_back(Close{notch->id});
            if (m_active == notch->id)
                m_active.reset();
        }
        return effects;
    }

    const double midX = (notch->hoverRect.minX() + notch->hoverRect.maxX()) / 2;
    // With midX at 700 the strip runs from x 480 to 920 and 70 down from the top of the screen.
    const Rect strip{midX - kStripWidth / 2,
                     notch->screenFrame.minY(), kStripWidth, kStripHeight};
    if (strip.contains(pointer)) {
        effects.emplace_back(OpenPicker{notch->id});
        m_active = notch->id;
    }
    return effects;
}

SnapGesture::Effects SnapGesture::mouseUp(const SnapWorld& world)
{
    Effects effects;
    if (m_active) {
        const auto notch = world.notch(*m_active);
        if (notch && notch->snapActive) {
            // A plain click leaves m_grab at none, so it can close a leftover picker without
            // dropping a window.
            if (notch->snapHit && m_grab == Grab::window) {
                if (const SnapZone* zone = zoneOf(*notch->snapHit))
                    effects.emplace_back(Drop{m_window, notch->id, zone->unit, zone->id});
            }
            effects.emplace_back(HidePreview{});
            effects.emplace_back(Close{notch->id});
            m_active.reset();
        } else if (!notch) {
            m_active.reset();
        }
    }
    // Must come last, as the drop above still needs m_grab and m_window.
    resetGesture();
    return effects;
}

// Does not set m_active, so a mouse-up will not close the demo's picker; demoEnded does that.
SnapGesture::Effects SnapGesture::demo(const SnapWorld& world, const std::optional<SnapNotch>& active)
{
    Effects effects;
    if (!active)
        return effects;
    // Indexes into SnapLayouts::all(), so reordering the layouts there changes what the demo
    // shows.
    const SnapHit leftHalf{2, 0};
    effects.emplace_back(OpenPicker{active->id});
    effects.emplace_back(SetHit{active->id, leftHalf});
    updatePreview(effects, leftHalf, *active, world.windowGap());
    return effects;
}

SnapGesture::Effects SnapGesture::demoEnded(int notch)
{
    if (m_active == notch)
        m_active.reset();
    return {HidePreview{}, Close{notch}};
}

// Sends no Close, because there is no notch left to receive it.
void SnapGesture::forget(int notch)
{
    if (m_active == notch)
        m_active.reset();
}

// An absent hit and one that names no zone both hide the preview, so an old frame never stays on
// screen.
void SnapGesture::updatePreview(Effects& effects, const std::optional<SnapHit>& hit, const SnapNotch& notch,
                                double gap) const
{
    const auto frame = hit ? zoneFrame(*hit, notch.visibleFrame, gap) : std::nullopt;
    if (frame)
        effects.emplace_back(ShowPreview{*frame});
    else
        effects.emplace_back(HidePreview{});
}

std::optional<Rect> SnapGesture::zoneFrame(const SnapHit& hit, const Rect& visibleFrame, double gap)
{
    const SnapZone* zone = zoneOf(hit);
    if (!zone)
        return std::nullopt;
    return resolve(zone->unit, visibleFrame, gap);
}

std::string SnapGesture::dropLogLine(std::string_view zoneId, bool moved)
{
    if (moved)
        return "Snapped window to " + std::string(zoneId);
    return "Cannot snap window to " + std::string(zoneId) + " because the window manager did not move it";
}

} // namespace NotchCore
