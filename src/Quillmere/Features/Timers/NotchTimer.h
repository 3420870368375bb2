#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

/// One countdown. It runs while `pausedRemaining` is empty.
struct NotchTimer {
    QUuid id;
    QString label;
    double total = 0;
    QDateTime endDate;
    std::optional<double> pausedRemaining;

    friend bool operator==(const NotchTimer&, const NotchTimer&) = default;
};
