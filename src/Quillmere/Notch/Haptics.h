#pragma once

#include "Platform/HapticsBackend.h"

/// Trackpad feedback of the notch surface. Every tap respects Prefs.haptics.
class Haptics {
public:
    Haptics() = delete;

    /// The pointer starts hovering a closed notch: a double tap.
    static void hover();
    /// A control is already at its limit: a double bump.
    static void limit();
    /// One tap: alignment for a page change, generic at the end of the page list.
    static void detent(Platform::HapticPattern pattern);
};
