/*
 * Turns a toast decided by the alert rules into the type the notch shows. std::visit picks the
 * overload of Convert for the alternative the variant holds, and that overload passes the payload
 * on to the matching NotchToast factory. Nothing is stored or decided here.
 */
#include "Features/Alerts/AlertToasts.h"

namespace {

// Reads the bytes as UTF-8, so names beyond ASCII come through intact.
QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

// std::visit needs a call that fits every alternative, so a new kind of toast without a fitting
// overload here fails to compile.
struct Convert {
    NotchToast operator()(const NotchCore::Toast::Battery& t) const { return NotchToast::battery(t.percent); }
    NotchToast operator()(const NotchCore::Toast::Charging& t) const { return NotchToast::charging(t.percent); }
    NotchToast operator()(const NotchCore::Toast::Bluetooth& t) const
    {
        return NotchToast::bluetooth(text(t.name), text(t.symbol), t.connected, t.battery);
    }
    NotchToast operator()(const NotchCore::Toast::CapsLock& t) const { return NotchToast::capsLock(t.on); }
    NotchToast operator()(const NotchCore::Toast::Level& t) const
    {
        // The two enums are separate types, so the kind is mapped by hand; whatever is not
        // brightness becomes volume.
        const auto kind = t.kind == NotchCore::Toast::LevelKind::brightness ? NotchToast::LevelKind::brightness
                                                                            : NotchToast::LevelKind::volume;
        return NotchToast::level(kind, t.value, t.muted);
    }
    NotchToast operator()(const NotchCore::Toast::Network& t) const { return NotchToast::network(t.online, t.wifi); }
    NotchToast operator()(const NotchCore::Toast::LowPower& t) const { return NotchToast::lowPower(t.on); }
    NotchToast operator()(const NotchCore::Toast::Display& t) const
    {
        return NotchToast::display(text(t.name), t.connected);
    }
    NotchToast operator()(const NotchCore::Toast::Silent& t) const { return NotchToast::silent(t.on); }
    NotchToast operator()(const NotchCore::Toast::Unlocked&) const { return NotchToast::unlocked(); }
    NotchToast operator()(const NotchCore::Toast::FullyCharged&) const { return NotchToast::fullyCharged(); }
};

} // namespace

NotchToast toNotchToast(const NotchCore::AlertToast& toast)
{
    return std::visit(Convert{}, toast);
}
