#include "Features/Timers/TimerStore.h"

#include "Platform/Clock.h"
#include "Platform/Log.h"
#include "Platform/QmlInstances.h"

#include <cmath>

TimerStore::TimerStore(Platform::Clock& clock, QObject* parent) : QObject(parent), m_clock(clock), m_now(clock.now())
{
}

TimerStore* TimerStore::create(QQmlEngine* engine, QJSEngine*)
{
    return Platform::QmlInstances::create<TimerStore>(engine);
}

void TimerStore::start(double seconds, const std::optional<QString>& label)
{
    if (!(seconds > 0))
        return;
    const QString name = label && !label->isEmpty() ? *label : format(seconds) + QStringLiteral(" timer");
    const QDateTime now = m_clock.now();
    m_timers.append(NotchTimer{QUuid::createUuid(), name, seconds,
                               now.addMSecs(static_cast<qint64>(std::llround(seconds * 1000.0))), std::nullopt});
    tick();
    updateTicker();
    emit timersChanged();
    Log::info(QStringLiteral("Timer started: ") + Log::escaped(name));
}

QVariantList TimerStore::timerValues() const
{
    QVariantList list;
    list.reserve(m_timers.size());
    for (const NotchTimer& t : m_timers) {
        QVariantMap map{{QStringLiteral("endDate"), t.endDate}, {QStringLiteral("total"), t.total}};
        if (t.pausedRemaining)
            map.insert(QStringLiteral("pausedRemaining"), *t.pausedRemaining);
        list.append(map);
    }
    return list;
}

void TimerStore::cancel(const NotchTimer& timer)
{
    if (m_timers.removeIf([&](const NotchTimer& t) { return t.id == timer.id; }) == 0)
        return;
    updateTicker();
    emit timersChanged();
}

void TimerStore::tick()
{
    m_now = m_clock.now();
    emit nowChanged();
}

void TimerStore::updateTicker()
{
    // Ticks only while something counts, so an idle application never wakes for it.
    const bool wanted = !m_timers.isEmpty() || m_ringing.has_value();
    if (wanted && !m_ticker.isActive())
        m_ticker = m_clock.every(kTickInterval, this, [this] { tick(); });
    else if (!wanted)
        m_ticker.cancel();
}

bool TimerStore::handle(const QUrl& url)
{
    Log::info(QStringLiteral("TimerStore: the timer URL command is not built yet (") + Log::escaped(url.toString())
              + QLatin1Char(')'));
    return false;
}

QString TimerStore::format(double seconds)
{
    const long long s = static_cast<long long>(std::ceil(seconds));
    if (s < 3600)
        return QString::asprintf("%lld:%02lld", (s % 3600) / 60, s % 60);
    return QString::asprintf("%lld:%02lld:%02lld", s / 3600, (s % 3600) / 60, s % 60);
}
