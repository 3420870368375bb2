/*
 * Turns hover, limit and page events into taps on the haptics backend. The second tap of a pair
 * waits on the clock with this object as its context.
 */
#include "Notch/Haptics.h"

#include "Base/Prefs.h"
#include "Platform/Clock.h"

using Platform::HapticPattern;

namespace {
constexpr double kHoverSecondTap = 0.08;
constexpr double kLimitSecondTap = 0.09;
} // namespace

Haptics::Haptics(Platform::HapticsBackend& backend, const Prefs& prefs, Platform::Clock& clock, QObject* parent)
    : QObject(parent), m_backend(backend), m_prefs(prefs), m_clock(clock)
{
}

bool Haptics::enabled() const
{
    return m_prefs.haptics();
}

void Haptics::hover()
{
    if (enabled())
        m_backend.perform(HapticPattern::Alignment);
    // Scheduled even while the preference is off, and checked again when due, so a switch within
    // these 0.08 s affects the second tap alone.
    m_clock.after(kHoverSecondTap, this, [this] {
        if (enabled())
            m_backend.perform(HapticPattern::Generic);
    });
}

void Haptics::limit()
{
    if (!enabled())
        return;
    m_backend.perform(HapticPattern::Generic);
    // The second bump belongs to the first: it does not look at the preference again.
    m_clock.after(kLimitSecondTap, this, [this] { m_backend.perform(HapticPattern::Generic); });
}

void Haptics::detent(HapticPattern pattern)
{
    if (enabled())
        m_backend.perform(pattern);
}
