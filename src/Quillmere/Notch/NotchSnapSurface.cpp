/*
 * Gives window snapping an id-based view of the live notch controllers. Queries by point or for
 * the active notch take a controller from the manager and pass it to describe, which copies its
 * state and rectangles and gets its id from idOf, numbering it on first sight. Calls that take an
 * id look the controller up again each time, so an id whose notch has gone gives an empty answer
 * or does nothing.
 */
#include "Notch/NotchSnapSurface.h"

#include "Notch/NotchController.h"
#include "Notch/NotchManager.h"

std::optional<SnapSurface::Notch> NotchSnapSurface::notchAt(QPointF global) const
{
    for (NotchController* c : m_notches.controllers()) {
        if (QRectF(c->screen().frame).contains(global))
            return describe(*c);
    }
    return std::nullopt;
}

std::optional<SnapSurface::Notch> NotchSnapSurface::notch(int id) const
{
    NotchController* c = controller(id);
    return c ? std::optional(describe(*c)) : std::nullopt;
}

std::optional<SnapSurface::Notch> NotchSnapSurface::active() const
{
    NotchController* c = m_notches.active();
    return c ? std::optional(describe(*c)) : std::nullopt;
}

QPointF NotchSnapSurface::pickerPoint(int id, QPointF global) const
{
    NotchController* c = controller(id);
    // Far outside every tile when the notch has gone.
    return c ? c->snapLocalPoint(global) : QPointF(-1e6, -1e6);
}

void NotchSnapSurface::openPicker(int id)
{
    if (NotchController* c = controller(id)) {
        // Set before opening, so that while open runs openSize already answers with the snap size,
        // unless a search is on.
        c->state().setSnapActive(true);
        c->open(std::nullopt, false);
    }
}

void NotchSnapSurface::close(int id)
{
    if (NotchController* c = controller(id))
        c->close();
}

void NotchSnapSurface::setSnapHit(int id, std::optional<NotchCore::SnapHit> hit)
{
    if (NotchController* c = controller(id))
        c->state().setSnapHit(hit);
}

int NotchSnapSurface::idOf(NotchController* controller) const
{
    // Destroyed controllers leave null pointers behind. Their numbers are not handed out again,
    // since m_nextId only grows.
    std::erase_if(m_ids, [](const auto& entry) { return entry.first.isNull(); });
    for (const auto& [c, id] : m_ids) {
        if (c == controller)
            return id;
    }
    m_ids.emplace_back(controller, m_nextId);
    return m_nextId++;
}

NotchController* NotchSnapSurface::controller(int id) const
{
    for (const auto& [c, known] : m_ids) {
        // A controller that is still alive but no longer listed by the manager also counts as
        // gone.
        if (known == id && c && m_notches.controllers().contains(c.data()))
            return c.data();
    }
    return nullptr;
}

SnapSurface::Notch NotchSnapSurface::describe(NotchController& controller) const
{
    Notch n;
    n.id = idOf(&controller);
    n.snapActive = controller.state().snapActive();
    n.snapHit = controller.state().snapHit();
    n.screenFrame = controller.screen().frame;
    n.hoverRect = controller.hoverRect();
    n.shapeRect = controller.shapeScreenRect();
    return n;
}
