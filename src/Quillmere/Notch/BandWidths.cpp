/*
 * Works out how wide the closed band's side areas must be for the text or glyph they hold. An ear
 * is the measured content rounded up, plus padding, and raised to a minimum if it falls short. For
 * a timer, `timerText` first yields the text and `timerEar` then measures it, so the two are
 * called in that order. The text styles passed to the measurer have to match what the view draws,
 * or the widths come out wrong.
 */
#include "Notch/BandWidths.h"

#include "Features/Timers/TimerStore.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kPadding = 20;
constexpr double kMinimumEar = 42;
constexpr double kMinimumAgentEar = 99;
// Room for the battery glyph beside a percentage.
constexpr double kBatteryGlyph = 34.5;
constexpr double kGlyphCell = 26;
constexpr double kLongestName = 130;

} // namespace

// Where both sides matter, the wider one is returned, so a single width fits either side.
double BandWidths::toastContentWidth(const NotchToast& toast, const Platform::TextMeasurer& measurer)
{
    const auto w = [&](const QString& text) { return measurer.width(text, toastStyle()); };
    const auto percentText = [](int percent) { return QString::number(percent) + QLatin1Char('%'); };

    if (const auto* c = toast.as<NotchToast::Battery>())
        return std::max(w(QStringLiteral("Low Battery")), w(percentText(c->percent)) + kBatteryGlyph);
    if (const auto* c = toast.as<NotchToast::Charging>())
        return std::max(w(QStringLiteral("Charging")), w(percentText(c->percent)) + kBatteryGlyph);
    if (const auto* c = toast.as<NotchToast::Bluetooth>())
        return c->connected ? kGlyphCell : w(QStringLiteral("Disconnected"));
    // Measures "Off" in both states, so the width doesn't jump when the key is toggled.
    if (toast.is<NotchToast::CapsLock>())
        return std::max(w(QStringLiteral("Off")), kGlyphCell);
    if (toast.is<NotchToast::Level>())
        return 64;
    if (const auto* c = toast.as<NotchToast::Network>())
        return std::max(w(c->online ? QStringLiteral("Online") : QStringLiteral("Offline")), kGlyphCell);
    if (toast.is<NotchToast::LowPower>())
        return std::max(w(QStringLiteral("Low Power")), w(QStringLiteral("Off")));
    // A long name stops counting at 130; `toastFace` gives its label a longest width, so the view
    // can cut it.
    if (const auto* c = toast.as<NotchToast::Display>())
        return std::min(w(c->connected ? c->name : QStringLiteral("Disconnected")), kLongestName);
    if (const auto* c = toast.as<NotchToast::Silent>())
        return std::max(w(c->on ? QStringLiteral("Silent") : QStringLiteral("Sound On")), kGlyphCell);
    // The 8 is the spacing that `toastFace` puts between the word and the thumbnail.
    if (toast.is<NotchToast::Capture>())
        return w(QStringLiteral("Saved")) + 8 + 36;
    if (toast.is<NotchToast::Unlocked>())
        return std::max(w(QStringLiteral("Unlocked")), kGlyphCell);
    if (toast.is<NotchToast::FullyCharged>())
        return std::max(w(QStringLiteral("Charged")), w(QStringLiteral("100%")) + kBatteryGlyph);
    return 0;
}

double BandWidths::toastEar(const NotchToast& toast, const Platform::TextMeasurer& measurer)
{
    // A content width of 57.3 gives 58 + 20 = 78; a toast with no content gets 42.
    return std::max(std::ceil(toastContentWidth(toast, measurer)) + kPadding, kMinimumEar);
}

double BandWidths::agentEar(const QString& phaseWord, const Platform::TextMeasurer& measurer)
{
    const double word = measurer.width(phaseWord, agentStyle());
    // A word 60.2 wide gives 99 + 16 = 115; words up to 45 wide stay at the minimum of 99.
    return std::max(std::ceil(word + 38) + 6 + 10, kMinimumAgentEar);
}

std::optional<QString> BandWidths::timerText(bool ringing, const QList<BandTimer>& timers, const QDateTime& now)
{
    if (ringing)
        return QStringLiteral("Done");
    // Has to come before the search, which would otherwise pass its infinite starting value to
    // `countdown`.
    if (timers.isEmpty())
        return std::nullopt;
    double least = std::numeric_limits<double>::infinity();
    for (const BandTimer& timer : timers) {
        const double remaining =
            timer.pausedRemaining ? *timer.pausedRemaining : std::max(now.msecsTo(timer.endDate) / 1000.0, 0.0);
        least = std::min(least, remaining);
    }
    return countdown(least);
}

double BandWidths::timerEar(const QString& text, const Platform::TextMeasurer& measurer)
{
    return std::max(std::ceil(measurer.width(text, timerStyle())) + kPadding, kMinimumEar);
}

QString BandWidths::countdown(double seconds)
{
    // The band shows the countdown exactly as the timer store writes it.
    return TimerStore::format(seconds);
}
