/*
 * Intersects named probe rectangles with the camera cut-out and keeps the overlaps as the hit
 * list. Both setters and componentComplete() end in recompute(), which signals only when the list
 * differs from the stored one. The names last seen while complete are kept apart from the hits, so
 * logging follows the names and not the geometry.
 */
#include "Notch/CutoutHits.h"

#include "Platform/Log.h"

namespace {
constexpr double kMinWidth = 0.5;
}

QList<CutoutHits::Hit> CutoutHits::hits(const QRectF& cutout, const QVariantMap& probes)
{
    QList<Hit> out;
    // QVariantMap iterates in name order already.
    for (auto it = probes.cbegin(); it != probes.cend(); ++it) {
        // A value that does not convert to a rectangle comes back empty and is skipped by the
        // width test.
        const QRectF rect = it.value().toRectF();
        if (rect.width() <= kMinWidth)
            continue;
        const QRectF common = rect.intersected(cutout);
        // Only width counts: an overlap 0.3 wide is dropped however tall it is.
        if (common.width() <= kMinWidth)
            continue;
        out.append({it.key(), common});
    }
    return out;
}

void CutoutHits::setCutout(const QRectF& value)
{
    if (m_cutout == value)
        return;
    m_cutout = value;
    emit inputsChanged();
    recompute();
}

void CutoutHits::setProbes(const QVariantMap& value)
{
    if (m_probes == value)
        return;
    m_probes = value;
    emit inputsChanged();
    recompute();
}

void CutoutHits::recompute()
{
    const QList<Hit> next = hits(m_cutout, m_probes);
    QStringList names;
    for (const Hit& h : next)
        names.append(h.name);
    // What the overlay shows when it first appears is not logged.
    if (!m_complete)
        m_loggedNames.reset();
    else if (m_loggedNames && *m_loggedNames != names && !names.isEmpty())
        Log::info(QStringLiteral("Notch area: ") + names.join(QStringLiteral(", "))
                  + QStringLiteral(" reaches under the camera"));
    // Empty lists are stored too, so a name that disappears and later returns is logged again.
    if (m_complete)
        m_loggedNames = names;
    if (next != m_hits) {
        m_hits = next;
        emit hitsChanged();
    }
}

QVariantList CutoutHits::hitValues() const
{
    QVariantList out;
    for (const Hit& h : m_hits)
        out.append(QVariantMap{{QStringLiteral("name"), h.name},
                               {QStringLiteral("x"), h.rect.x()},
                               {QStringLiteral("y"), h.rect.y()},
                               {QStringLiteral("width"), h.rect.width()},
                               {QStringLiteral("height"), h.rect.height()}});
    return out;
}

void CutoutHits::componentComplete()
{
    m_complete = true;
    recompute();
}
