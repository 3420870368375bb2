#pragma once

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

/// The rules of the shared indicator views (PageDots, ProgressRing, ShimmerText). Pages are
/// given by their raw values ("music", "agents", …).
class Indicators : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    /// 16 for the current page's dot, else 6.
    Q_INVOKABLE static double dotWidth(const QString& page, const QString& current);
    /// A dot's width part-way (0 to 1) between resting and current, for the animation.
    Q_INVOKABLE static double dotWidthAt(double selection);
    /// White for the current page (current wins over attention), DS.Accent.attention for a page
    /// that needs the user, else DS.N.dotIdle.
    Q_INVOKABLE static QColor dotColor(const QString& page, const QString& current, const QStringList& attention);
    /// The colour of a dot that is not current.
    Q_INVOKABLE static QColor restingDotColor(const QString& page, const QStringList& attention);
    /// The tooltip of a page's dot ("Music", "Timer", …); the raw value for an unknown page.
    Q_INVOKABLE static QString pageName(const QString& page);

    /// The arc's share of the circle: progress limited to at most 1, then at least 0.001.
    Q_INVOKABLE static double ringFraction(double progress);

    /// The shimmer's phase at a moment: the fractional part of t × 0.55, t in seconds since
    /// 1 January 2001 (UTC).
    static double shimmerPhase(const QDateTime& at);
    /// Left edge of the shimmer band (0.6 w wide) over a text of width w: fully left of the
    /// text at phase 0, fully right of it at phase 1, so the sweep starts over without a jump.
    Q_INVOKABLE static double shimmerOffset(double width, double phase);

    static constexpr double kCurrentDotWidth = 16.0;
    static constexpr double kDotWidth = 6.0;
    static constexpr double kShimmerRate = 0.55;
    static constexpr double kShimmerBandWidth = 0.6;
};
