#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

/// The look of the page transition at one end: horizontal offset (points) and progress.
struct PageSlideState {
    double offset = 0.0;
    double progress = 1.0;
    bool operator==(const PageSlideState&) const = default;
};

/// Both halves of a page change: the new page goes from insertionFrom to insertionTo, the old
/// one from removalFrom to removalTo. fadeOnly: a plain opacity change (no offset, no blur).
struct PageTransitionEnds {
    PageSlideState insertionFrom, insertionTo, removalFrom, removalTo;
    bool fadeOnly = false;
};

/// The numbers behind Materialize, PageSlide and the page transition, for the QML pieces of
/// the same names.
class Transitions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Materialize at progress p: opacity p, blur (1 − p) × 12, scale 0.86 + 0.14 p about the top centre.
    Q_INVOKABLE static double materializeOpacity(double p);
    Q_INVOKABLE static double materializeBlur(double p);
    Q_INVOKABLE static double materializeScale(double p);

    // PageSlide at offset x and progress p: moved by x, opacity p, blur (1 − p) × 6.
    Q_INVOKABLE static double pageSlideOpacity(double p);
    Q_INVOKABLE static double pageSlideBlur(double p);

    /// The page change for a direction (+1: in from the right, out to the left).
    static PageTransitionEnds page(double direction, bool reduceMotion);
    /// The extent of a texture that holds `pixels`: rounded up to a multiple of a quarter of
    /// its octave (at least 8). The blur passes of these transitions draw into textures whose
    /// size follows a radius and a size that change in every frame; textures made at these
    /// steps are made again only every few frames, where each new one costs an allocation and
    /// a clear.
    Q_INVOKABLE static int textureExtent(double pixels);

    /// One page's look a fraction t (0 to 1, may overshoot) through a page change:
    /// {offset, opacity, blur}. incoming: the new page, else the old one.
    Q_INVOKABLE static QVariantMap pageAt(double direction, bool reduceMotion, bool incoming, double t);

    static constexpr double kMaterializeBlur = 12.0;
    static constexpr double kPageSlideBlur = 6.0;
    static constexpr double kInsertOffset = 28.0;
    static constexpr double kRemoveOffset = 20.0;
};
