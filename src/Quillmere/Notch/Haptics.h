#pragma once

#include "Platform/HapticsBackend.h"

#include <QObject>

class Prefs;

namespace Platform {
class Clock;
}

/// Trackpad feedback of the notch surface. Every tap respects Prefs.haptics. GUI thread only.
class Haptics final : public QObject {
    Q_OBJECT

public:
    /// Taps go to `backend`; second taps wait on `clock`.
    Haptics(Platform::HapticsBackend& backend, const Prefs& prefs, Platform::Clock& clock, QObject* parent = nullptr);

    /// The pointer starts hovering a closed notch: a double tap.
    void hover();
    /// A control is already at its limit: a double bump.
    void limit();
    /// One tap: alignment for a page change, generic at the end of the page list.
    void detent(Platform::HapticPattern pattern);

private:
    bool enabled() const;

    Platform::HapticsBackend& m_backend;
    const Prefs& m_prefs;
    Platform::Clock& m_clock;
};
