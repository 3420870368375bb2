/*
 * Gathers the on-screen frames of named views into one map. Each probe measures itself after its
 * window's animations advance and passes a changed frame to the key object, which stores it by
 * name and signals. A second map receives a copy of the first on each change made while collecting
 * is on.
 */
#include "Design/NotchProbeKey.h"

#include <QQuickWindow>

void NotchProbeKey::report(const QString& name, const QRectF& frame)
{
    // value() gives a null rectangle for an unknown name, so contains() is what lets a first
    // report of a null frame through.
    if (m_value.value(name) == frame && m_value.contains(name))
        return;
    m_value.insert(name, frame);
    emit valueChanged();
    if (m_collecting) {
        m_probes = m_value;
        emit probesChanged();
    }
}

void NotchProbeKey::remove(const QString& name)
{
    if (!m_value.remove(name))
        return;
    emit valueChanged();
    if (m_collecting) {
        m_probes = m_value;
        emit probesChanged();
    }
}

void NotchProbeKey::setCollecting(bool on)
{
    if (m_collecting == on)
        return;
    m_collecting = on;
    emit collectingChanged();
}

QMap<QString, QRectF> NotchProbeKey::reduce(const QList<std::pair<QString, QRectF>>& reports)
{
    QMap<QString, QRectF> map;
    for (const auto& [name, rect] : reports)
        map.insert(name, rect);
    return map;
}

QVariantMap NotchProbeKey::toVariant(const QMap<QString, QRectF>& map)
{
    QVariantMap out;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

NotchProbe::NotchProbe(QQuickItem* parent) : QQuickItem(parent)
{
}

void NotchProbe::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickItem::itemChange(change, data);
    if (change != ItemSceneChange)
        return;
    // Dropped on every scene change, so a probe that moves to another window is not measured by
    // both, and one without a window is not measured at all.
    disconnect(m_frames);
    // Frames move with every animation of an ancestor, which no signal of this item tells:
    // measure once per animation frame, reporting only changes.
    if (data.window)
        m_frames = connect(data.window, &QQuickWindow::afterAnimating, this, &NotchProbe::measure);
}

void NotchProbe::measure()
{
    if (!m_key || !m_space || m_name.isEmpty())
        return;
    // A view that is not shown reports nothing.
    if (!isVisible()) {
        if (!m_last.isNull())
            m_key->remove(m_name);
        // Forgetting the frame makes the removal happen once, and makes the view report again when
        // it is shown, even at the same place.
        m_last = QRectF();
        return;
    }
    const QRectF frame = mapRectToItem(m_space, QRectF(0, 0, width(), height()));
    if (frame == m_last)
        return;
    m_last = frame;
    m_key->report(m_name, frame);
}
