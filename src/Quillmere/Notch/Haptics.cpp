#include "Notch/Haptics.h"

#include "App/Prefs.h"
#include "Platform/Clock.h"

using Platform::HapticPattern;
using Platform::HapticsBackend;

namespace {
constexpr double kHoverSecondTap = 0.08;
constexpr double kLimitSecondTap = 0.09;

bool enabled()
{
    return Prefs::shared().haptics();
}
} // namespace

void Haptics::hover()
{
    if (enabled())
        HapticsBackend::instance().perform(HapticPattern::Alignment);
    Platform::Clock::instance().after(kHoverSecondTap, nullptr, [] {
        if (enabled())
            HapticsBackend::instance().perform(HapticPattern::Generic);
    });
}

void Haptics::limit()
{
    if (!enabled())
        return;
    HapticsBackend::instance().perform(HapticPattern::Generic);
    // The second bump belongs to the first: it does not look at the preference again.
    Platform::Clock::instance().after(kLimitSecondTap, nullptr,
                                      [] { HapticsBackend::instance().perform(HapticPattern::Generic); });
}

void Haptics::detent(HapticPattern pattern)
{
    if (enabled())
        HapticsBackend::instance().perform(pattern);
}
