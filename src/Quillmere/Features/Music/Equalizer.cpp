/*
 * Turns the playback state into bar heights and a date into the seconds that move the idle
 * pattern. The height functions are static and take the time as an argument, so the same inputs
 * give the same bars; only referenceNow() reads a clock.
 */
#include "Features/Music/Equalizer.h"

#include "Platform/QmlInstances.h"

#include <array>
#include <cmath>

namespace {

// The bar heights of stopped music.
constexpr std::array<double, Equalizer::kBars> kRest{16, 7, 11, 14, 3, 13};

} // namespace

Equalizer::Equalizer(Platform::Clock* clock, QObject* parent) : QObject(parent), m_clock(clock)
{
}

Equalizer* Equalizer::create(QQmlEngine* engine, QJSEngine*)
{
    return new Equalizer(Platform::QmlInstances::create<Platform::Clock>(engine));
}

QList<double> Equalizer::heights(const QList<double>& levels, bool live, bool playing, bool reduceMotion, double t)
{
    QList<double> heights;
    heights.reserve(kBars);
    for (int i = 0; i < kBars; ++i) {
        // A level of 0.5 gives 0.5 * 14 + 2 = 9, and a bar missing from a short list counts as
        // level 0, height 2. The idle wave stays within 3 to 16, with a phase and speed that
        // differ per bar.
        if (live && playing)
            heights.append(levels.value(i, 0.0) * 14 + 2);
        else if (playing && !reduceMotion)
            heights.append(std::abs(std::sin(1.7 * i + (0.63 * i + 2.1) * t)) * 13 + 3);
        else
            heights.append(kRest[i]);
    }
    return heights;
}

QVariantList Equalizer::barHeights(const QVariantList& levels, bool live, bool playing, bool reduceMotion, double t)
{
    QList<double> values;
    values.reserve(levels.size());
    for (const QVariant& level : levels)
        values.append(level.toDouble());
    QVariantList result;
    for (double height : heights(values, live, playing, reduceMotion, t))
        result.append(height);
    return result;
}

double Equalizer::referenceSeconds(const QDateTime& at)
{
    static const QDateTime kReference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return kReference.msecsTo(at) / 1000.0;
}

double Equalizer::referenceNow() const
{
    // The pointer is null when no clock was given or it has been destroyed; system time then
    // stands in.
    return referenceSeconds(m_clock ? m_clock->now() : QDateTime::currentDateTime());
}
