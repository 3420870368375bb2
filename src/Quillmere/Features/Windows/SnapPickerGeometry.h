#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/// The snap picker's tiles and zones for the view, from the same geometry the hit test
/// uses, so what lights up is where the window goes. Strip coordinates: origin at the
/// first tile's top-left corner.
class SnapPickerGeometry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// One map per layout, in strip order: name, x, y, width, height (its tile) and zones,
    /// a list of maps x, y, width, height local to the tile.
    Q_PROPERTY(QVariantList layouts READ layouts CONSTANT)

public:
    /// The tile strip's width, the same as the hit test's.
    static constexpr double kStripWidth = 596;

    using QObject::QObject;
    static QVariantList layouts();
};
