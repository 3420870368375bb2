#pragma once

#include <optional>
#include <string>
#include <variant>

// The toasts that the machine's watchers decide on, as plain values; the application turns
// each into its NotchToast of the same case and payload.
namespace NotchCore {

namespace Toast {

struct Battery {
    int percent = 0;
    friend bool operator==(const Battery&, const Battery&) = default;
};
struct Charging {
    int percent = 0;
    friend bool operator==(const Charging&, const Charging&) = default;
};
struct Bluetooth {
    std::string name;
    /// A symbol name ("airpodspro", "keyboard").
    std::string symbol;
    bool connected = false;
    /// 1 to 100 when known; always absent for a disconnection.
    std::optional<int> battery;
    friend bool operator==(const Bluetooth&, const Bluetooth&) = default;
};
struct CapsLock {
    bool on = false;
    friend bool operator==(const CapsLock&, const CapsLock&) = default;
};
enum class LevelKind { volume, brightness };
struct Level {
    LevelKind kind = LevelKind::volume;
    double value = 0;
    bool muted = false;
    friend bool operator==(const Level&, const Level&) = default;
};
struct Network {
    bool online = false;
    bool wifi = false;
    friend bool operator==(const Network&, const Network&) = default;
};
struct LowPower {
    bool on = false;
    friend bool operator==(const LowPower&, const LowPower&) = default;
};
struct Display {
    std::string name;
    bool connected = false;
    friend bool operator==(const Display&, const Display&) = default;
};
struct Silent {
    bool on = false;
    friend bool operator==(const Silent&, const Silent&) = default;
};
struct Unlocked {
    friend bool operator==(const Unlocked&, const Unlocked&) = default;
};
struct FullyCharged {
    friend bool operator==(const FullyCharged&, const FullyCharged&) = default;
};

} // namespace Toast

/// One toast of the system alerts or the level display.
using AlertToast = std::variant<Toast::Battery, Toast::Charging, Toast::Bluetooth, Toast::CapsLock, Toast::Level,
                                Toast::Network, Toast::LowPower, Toast::Display, Toast::Silent, Toast::Unlocked,
                                Toast::FullyCharged>;

/// The case and payload in one line, for logs and test tables: "battery 15",
/// "bluetooth AirPods Pro/airpodspro connected 80", "level volume 0.5 muted", "unlocked".
std::string describe(const AlertToast& toast);

} // namespace NotchCore
