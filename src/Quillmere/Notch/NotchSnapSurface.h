#pragma once

#include "Features/Windows/SnapSurface.h"

#include <QPointer>

#include <utility>
#include <vector>

class NotchController;
class NotchManager;

/// The manager's notches as window snapping sees them. Controllers are numbered as first
/// seen; a rebuilt notch gets a new number.
class NotchSnapSurface final : public SnapSurface {
public:
    explicit NotchSnapSurface(NotchManager& notches) : m_notches(notches) { }

    std::optional<Notch> notchAt(QPointF global) const override;
    std::optional<Notch> notch(int id) const override;
    std::optional<Notch> active() const override;
    QPointF pickerPoint(int id, QPointF global) const override;
    void openPicker(int id) override;
    void close(int id) override;
    void setSnapHit(int id, std::optional<NotchCore::SnapHit> hit) override;

private:
    int idOf(NotchController* controller) const;
    NotchController* controller(int id) const;
    Notch describe(NotchController& controller) const;

    NotchManager& m_notches;
    mutable std::vector<std::pair<QPointer<NotchController>, int>> m_ids;
    mutable int m_nextId = 1;
};
