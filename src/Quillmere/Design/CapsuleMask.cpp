/*
 * Tests whether a point lies in a capsule by measuring its distance to the line between the two
 * cap centres.
 */
#include "Design/CapsuleMask.h"

#include <algorithm>
#include <cmath>

void CapsuleMask::setWidth(double width)
{
    if (width == m_width)
        return;
    m_width = width;
    emit sizeChanged();
}

void CapsuleMask::setHeight(double height)
{
    if (height == m_height)
        return;
    m_height = height;
    emit sizeChanged();
}

bool CapsuleMask::contains(const QPointF& point) const
{
    const double r = std::min(m_width, m_height) / 2.0;
    if (r <= 0.0)
        return false;
    // Nearest point of the capsule's core segment; inside when within r of it.
    const bool wide = m_width >= m_height;
    // For 100 × 20, r is 10 and cx stays within 10 to 90: (95, 10) is 5 away, inside; (0, 0) is
    // about 14.1 away, outside.
    const double cx = wide ? std::clamp(point.x(), r, m_width - r) : m_width / 2.0;
    const double cy = wide ? m_height / 2.0 : std::clamp(point.y(), r, m_height - r);
    return std::hypot(point.x() - cx, point.y() - cy) <= r;
}
