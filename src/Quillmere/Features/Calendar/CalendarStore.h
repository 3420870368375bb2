#pragma once

#include "Features/Calendar/CalendarItem.h"

#include <QList>
#include <QObject>
#include <QSet>

/// The upcoming calendar events, held for the process as Services::calendar().
class CalendarStore final : public QObject {
    Q_OBJECT

public:
    explicit CalendarStore(QObject* parent = nullptr);

    QList<CalendarItem> items() const { return m_items; }
    /// Ids of the events the user dismissed from the closed band.
    QSet<QString> dismissed() const { return m_dismissed; }

signals:
    void itemsChanged();
    void dismissedChanged();

private:
    QList<CalendarItem> m_items;
    QSet<QString> m_dismissed;
};
