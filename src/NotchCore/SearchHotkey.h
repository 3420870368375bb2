#pragma once

#include "NotchCore/DoubleTapDetector.h"

#include <cstdint>

namespace NotchCore {

/// The double-Control hotkey of quick search. Its owner feeds it every change of a modifier
/// key and every other key press of the session, in arrival order, with the events' own
/// times; it answers what the hotkey asks for. Keys and modifier flags use the numbering
/// below (the platform layer maps its own key symbols onto it).
class SearchHotkey {
public:
    /// Key codes of the modifier keys.
    static constexpr int kLeftControl = 59;
    static constexpr int kRightControl = 62;
    static constexpr int kLeftShift = 56;
    static constexpr int kRightShift = 60;
    static constexpr int kLeftOption = 58;
    static constexpr int kRightOption = 61;
    static constexpr int kLeftCommand = 55;
    static constexpr int kRightCommand = 54;
    static constexpr int kCapsLock = 57;
    static constexpr int kFunction = 63;

    /// Modifier flags held after a change.
    static constexpr std::uint32_t kCapsLockFlag = 0x10000;
    static constexpr std::uint32_t kShiftFlag = 0x20000;
    static constexpr std::uint32_t kControlFlag = 0x40000;
    static constexpr std::uint32_t kOptionFlag = 0x80000;
    static constexpr std::uint32_t kCommandFlag = 0x100000;
    static constexpr std::uint32_t kNumericPadFlag = 0x200000;
    static constexpr std::uint32_t kHelpFlag = 0x400000;
    static constexpr std::uint32_t kFunctionFlag = 0x800000;
    /// A Control press with any of these held is a chord, not a tap: every modifier but
    /// Caps Lock, Control and Function.
    static constexpr std::uint32_t kChordMask = 0xff7a0000;

    /// Longest press that counts as a tap; the two releases must come within twice this.
    static constexpr DoubleTapDetector::Seconds kWindow{0.35};

    enum class Action {
        none,
        /// Hide the visible floating panel.
        hidePanel,
        /// Toggle the search of the active notch (the floating panel when no notch shows).
        toggleSearch,
    };

    /// A modifier key changed: `keyCode` is the key, `flags` the modifiers held after the
    /// change, `at` the event's time. With the hotkey switched off (`enabled` false) nothing
    /// is recorded; any other modifier forgets a pending tap.
    Action modifierChanged(bool enabled, int keyCode, std::uint32_t flags, DoubleTapDetector::Seconds at,
                           bool panelVisible);
    /// A key that is no modifier went down in another application.
    void otherKeyPressed() { m_detector.otherKeyPressed(); }

    const DoubleTapDetector& detector() const { return m_detector; }

private:
    DoubleTapDetector m_detector{kWindow};
};

} // namespace NotchCore
