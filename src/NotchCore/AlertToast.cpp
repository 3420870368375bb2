/*
 * Writes a toast as one line of text. describe() visits the variant with Describer, which needs an
 * overload for each alternative, so a new kind of toast does not compile until it has its own
 * wording.
 */
#include "NotchCore/AlertToast.h"

#include <cstdio>
#include <cstdlib>

namespace NotchCore {

namespace {

std::string onOff(bool on)
{
    return on ? "on" : "off";
}

// Shortest text that reads back as the same value: 0.5, 0.999, 0.30000001192092896.
std::string number(double value)
{
    char buffer[40];
    // Tries one significant digit, then more, until the text reads back equal: 0.5 stops at one,
    // 0.999 at three. Seventeen digits are enough for any double, and a NaN, which equals nothing,
    // simply runs to the end of the loop.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
        if (std::strtod(buffer, nullptr) == value)
            break;
    }
    return buffer;
}

struct Describer {
    std::string operator()(const Toast::Battery& t) const { return "battery " + std::to_string(t.percent); }
    std::string operator()(const Toast::Charging& t) const { return "charging " + std::to_string(t.percent); }
    std::string operator()(const Toast::Bluetooth& t) const
    {
        std::string out = "bluetooth " + t.name + "/" + t.symbol + (t.connected ? " connected" : " disconnected");
        // An unknown charge adds nothing, so the line then ends with the connection word.
        if (t.battery)
            out += " " + std::to_string(*t.battery);
        return out;
    }
    std::string operator()(const Toast::CapsLock& t) const { return "capsLock " + onOff(t.on); }
    std::string operator()(const Toast::Level& t) const
    {
        // The first literal is made a std::string because two plain literals cannot be joined with
        // a plus.
        return std::string("level ") + (t.kind == Toast::LevelKind::volume ? "volume " : "brightness ") +
               number(t.value) + (t.muted ? " muted" : "");
    }
    std::string operator()(const Toast::Network& t) const
    {
        return std::string("network ") + (t.online ? "online" : "offline") + (t.wifi ? " wifi" : "");
    }
    std::string operator()(const Toast::LowPower& t) const { return "lowPower " + onOff(t.on); }
    std::string operator()(const Toast::Display& t) const
    {
        return "display " + t.name + (t.connected ? " connected" : " disconnected");
    }
    std::string operator()(const Toast::Silent& t) const { return "silent " + onOff(t.on); }
    std::string operator()(const Toast::Unlocked&) const { return "unlocked"; }
    std::string operator()(const Toast::FullyCharged&) const { return "fullyCharged"; }
};

} // namespace

std::string describe(const AlertToast& toast)
{
    return std::visit(Describer{}, toast);
}

} // namespace NotchCore
