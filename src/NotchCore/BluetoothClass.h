#pragma once

#include <cstdint>

namespace NotchCore {

/// The major and minor device class fields of a Bluetooth class-of-device value. The minor
/// class is shifted down, so a peripheral's keyboard bit is 0x10 and its pointing bit 0x20.
struct BluetoothClass {
    int major = 0;
    int minor = 0;

    static constexpr BluetoothClass fromClassOfDevice(std::uint32_t cod)
    {
        return {int((cod >> 8) & 0x1f), int((cod >> 2) & 0x3f)};
    }
};

} // namespace NotchCore
