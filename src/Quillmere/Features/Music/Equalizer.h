#pragma once

#include "Platform/Clock.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/// The six level bars that music shows beside its title and in the closed band: live levels,
/// a moving idle pattern or the rest pattern. The singleton reads the time from its engine's
/// clock (Platform::QmlInstances).
class Equalizer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit Equalizer(Platform::Clock* clock, QObject* parent = nullptr);
    static Equalizer* create(QQmlEngine* engine, QJSEngine*);

    static constexpr int kBars = 6;
    /// The six bar heights: live levels, the moving idle pattern at `t` seconds since
    /// 1 January 2001, or the rest pattern.
    static QList<double> heights(const QList<double>& levels, bool live, bool playing, bool reduceMotion, double t);
    /// The same for QML, where levels come as any list of numbers (and a list of doubles
    /// does not come back intact from compiled bindings).
    Q_INVOKABLE static QVariantList barHeights(const QVariantList& levels, bool live, bool playing, bool reduceMotion,
                                               double t);
    /// Seconds since 1 January 2001 UTC.
    Q_INVOKABLE static double referenceSeconds(const QDateTime& at);
    Q_INVOKABLE double referenceNow() const;

private:
    QPointer<Platform::Clock> m_clock;
};
