#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

/// The drawing rules of the stats page's graphs, for QML.
class StatsLook : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    /// The coloured width of a meter `width` wide showing `value` (0 to 1, not a number as 0),
    /// at least 6.
    Q_INVOKABLE static double meterFill(double value, double width);
};
