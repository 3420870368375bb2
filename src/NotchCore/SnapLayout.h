#pragma once

#include "NotchCore/UnitRect.h"

#include <string>
#include <vector>

namespace NotchCore {

/// One drop zone of a snap layout; `id` is unique within its layout.
struct SnapZone {
    SnapZone() = default;
    SnapZone(std::string id, UnitRect unit) : id(std::move(id)), unit(unit) { }

    std::string id;
    UnitRect unit;

    friend bool operator==(const SnapZone&, const SnapZone&) = default;
};

/// A named snap layout; its zones are in drawing and hit-test order.
struct SnapLayout {
    SnapLayout() = default;
    SnapLayout(std::string id, std::string name, std::vector<SnapZone> zones)
        : id(std::move(id)), name(std::move(name)), zones(std::move(zones))
    {
    }

    std::string id;
    /// Shown to the user.
    std::string name;
    std::vector<SnapZone> zones;

    friend bool operator==(const SnapLayout&, const SnapLayout&) = default;
};

/// The built-in snap layouts.
struct SnapLayouts {
    /// Fill, Center, Halves, ⅔ + ⅓, Thirds, Quarters: the picker's left-to-right order.
    /// Built once and shared for the life of the process.
    static const std::vector<SnapLayout>& all();
};

} // namespace NotchCore

template <> struct std::hash<NotchCore::SnapZone> {
    std::size_t operator()(const NotchCore::SnapZone& zone) const
    {
        std::size_t seed = std::hash<std::string>{}(zone.id);
        NotchCore::detail::hashCombine(seed, std::hash<NotchCore::UnitRect>{}(zone.unit));
        return seed;
    }
};

template <> struct std::hash<NotchCore::SnapLayout> {
    std::size_t operator()(const NotchCore::SnapLayout& layout) const
    {
        std::size_t seed = std::hash<std::string>{}(layout.id);
        NotchCore::detail::hashCombine(seed, std::hash<std::string>{}(layout.name));
        for (const auto& zone : layout.zones)
            NotchCore::detail::hashCombine(seed, std::hash<NotchCore::SnapZone>{}(zone));
        return seed;
    }
};
