/*
 * Stateless rules for the page dots, the progress ring and the shimmer: every function works from
 * its arguments and fixed constants alone. The phase that shimmerPhase derives from a moment is
 * what shimmerOffset turns into a position.
 */
#include "Design/Indicators.h"

#include "Design/Design.h"

#include <algorithm>
#include <cmath>

double Indicators::dotWidth(const QString& page, const QString& current)
{
    return page == current ? kCurrentDotWidth : kDotWidth;
}

double Indicators::dotWidthAt(double selection)
{
    // Linear and not clamped: a selection of 0.5 gives 6 + 10 × 0.5 = 11.
    return kDotWidth + (kCurrentDotWidth - kDotWidth) * selection;
}

QColor Indicators::dotColor(const QString& page, const QString& current, const QStringList& attention)
{
    if (page == current)
        return Qt::white;
    return restingDotColor(page, attention);
}

QColor Indicators::restingDotColor(const QString& page, const QStringList& attention)
{
    return attention.contains(page) ? DS::Accent::attention.color() : DS::N::dotIdle.color();
}

QString Indicators::pageName(const QString& page)
{
    static const QHash<QString, QString> kNames{
        {QStringLiteral("music"), QStringLiteral("Music")},
        {QStringLiteral("timers"), QStringLiteral("Timer")},
        {QStringLiteral("calendar"), QStringLiteral("Calendar")},
        {QStringLiteral("agents"), QStringLiteral("Agents")},
        {QStringLiteral("files"), QStringLiteral("Files")},
        {QStringLiteral("windows"), QStringLiteral("Windows")},
        {QStringLiteral("stats"), QStringLiteral("System")},
        {QStringLiteral("mirror"), QStringLiteral("Camera")},
    };
    return kNames.value(page, page);
}

double Indicators::ringFraction(double progress)
{
    // std::min and std::max would pass a NaN through, so it is caught before them.
    if (std::isnan(progress))
        return 0.001;
    return std::max(std::min(progress, 1.0), 0.001);
}

double Indicators::shimmerPhase(const QDateTime& at)
{
    static const QDateTime kReference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    const double t = kReference.msecsTo(at) / 1000.0;
    const double x = t * kShimmerRate;
    // floor, unlike truncation, keeps moments before the reference within 0 to 1 as well: −0.55
    // gives 0.45.
    return x - std::floor(x);
}

double Indicators::shimmerOffset(double width, double phase)
{
    // At width 100 the edge runs from −60 at phase 0 to 100 at phase 1.
    return width * 1.6 * phase - width * kShimmerBandWidth;
}
