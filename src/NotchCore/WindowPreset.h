#pragma once

#include "NotchCore/UnitRect.h"

#include <string>
#include <vector>

namespace NotchCore {

/// A named arrangement of several windows: one slot per window, in window order.
struct WindowPreset {
    WindowPreset() = default;
    WindowPreset(std::string id, std::string name, std::vector<UnitRect> slots)
        : id(std::move(id)), name(std::move(name)), slots(std::move(slots))
    {
    }

    std::string id;
    /// Shown to the user; two presets may share one, `id` tells them apart.
    std::string name;
    std::vector<UnitRect> slots;

    friend bool operator==(const WindowPreset&, const WindowPreset&) = default;
};

/// The built-in window presets.
struct PresetLibrary {
    /// The most windows a preset arranges.
    static constexpr int maxWindows = 4;

    /// The presets for `windowCount` windows, in display order: none for 0 or fewer,
    /// the four-window presets for 4 or more.
    static std::vector<WindowPreset> presets(int windowCount);
};

} // namespace NotchCore

template <> struct std::hash<NotchCore::WindowPreset> {
    std::size_t operator()(const NotchCore::WindowPreset& preset) const
    {
        std::size_t seed = std::hash<std::string>{}(preset.id);
        NotchCore::detail::hashCombine(seed, std::hash<std::string>{}(preset.name));
        for (const auto& slot : preset.slots)
            NotchCore::detail::hashCombine(seed, std::hash<NotchCore::UnitRect>{}(slot));
        return seed;
    }
};
