#pragma once

#include "NotchCore/StatsSampler.h"
#include "Platform/Clock.h"

#include <QList>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace Platform {
class StatsSource;
}

/// Processor load, memory, network rates and storage, sampled once a second while at least
/// one view shows them: each view calls start() when it comes on screen and stop() when it
/// leaves, and the first starts one timer for all of them. With no viewer nothing is read and
/// nothing is scheduled. GUI thread only.
class SystemStats final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double cpu READ cpu NOTIFY sampled)
    Q_PROPERTY(QList<double> cpuHistory READ cpuHistory NOTIFY sampled)
    Q_PROPERTY(double memUsed READ memUsed NOTIFY sampled)
    Q_PROPERTY(double memTotal READ memTotal NOTIFY sampled)
    Q_PROPERTY(double down READ down NOTIFY sampled)
    Q_PROPERTY(double up READ up NOTIFY sampled)
    Q_PROPERTY(QList<double> downHistory READ downHistory NOTIFY sampled)
    Q_PROPERTY(double diskFree READ diskFree NOTIFY sampled)
    Q_PROPERTY(double diskTotal READ diskTotal NOTIFY sampled)
    /// The four tiles of the stats page, processor, memory, network and storage, each a map:
    /// symbol, title, value, detail, colour (a DS.N token name), isMeter, meter (0 to 1),
    /// history (oldest first) and scale (the value at the top of its sparkline).
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY sampled)
    Q_PROPERTY(int viewers READ viewers NOTIFY viewersChanged)

public:
    SystemStats(Platform::StatsSource& source, Platform::Clock& clock, QObject* parent = nullptr);

    /// The QML singleton: the engine's instance (see Platform::QmlInstances).
    static SystemStats* create(QQmlEngine* engine, QJSEngine*);

    /// One more view on screen; the first samples at once and then every second.
    Q_INVOKABLE void start();
    /// One view fewer; after the last, sampling stops and the counters are forgotten.
    Q_INVOKABLE void stop();
    int viewers() const { return m_sampler.viewers(); }
    bool isSampling() const { return m_timer.isActive(); }

    double cpu() const { return m_sampler.cpu(); }
    QList<double> cpuHistory() const;
    double memUsed() const { return m_sampler.memUsed(); }
    double memTotal() const { return m_sampler.memTotal(); }
    double down() const { return m_sampler.down(); }
    double up() const { return m_sampler.up(); }
    QList<double> downHistory() const;
    double diskFree() const { return m_sampler.diskFree(); }
    double diskTotal() const { return m_sampler.diskTotal(); }
    QVariantList tiles() const;

    /// A byte count as text: decimal units for a disk ("250 GB"), else binary ones, with
    /// "/s" for a rate.
    Q_INVOKABLE static QString bytes(double value, bool perSecond = false, bool disk = false);

signals:
    void sampled();
    void viewersChanged();

private:
    void sample();

    Platform::StatsSource& m_source;
    Platform::Clock& m_clock;
    NotchCore::StatsSampler m_sampler;
    Platform::TimerHandle m_timer;
    int m_cores = 1;
};
