/*
 * Feeds Control presses and releases to the double-tap detector; a release it accepts as the
 * second tap becomes an action.
 */
#include "NotchCore/SearchHotkey.h"

namespace NotchCore {

SearchHotkey::Action SearchHotkey::modifierChanged(bool enabled, int keyCode, std::uint32_t flags,
                                                   DoubleTapDetector::Seconds at, bool panelVisible)
{
    if (!enabled)
        return Action::none;
    if (keyCode != kLeftControl && keyCode != kRightControl) {
        m_detector.otherKeyPressed();
        return Action::none;
    }
    // Direction is read from the flags: Control bit set means pressed, clear means released.
    if (flags & kControlFlag) {
        m_detector.modifierDown(at, (flags & kChordMask) != 0);
        return Action::none;
    }
    if (!m_detector.modifierUp(at))
        return Action::none;
    return panelVisible ? Action::hidePanel : Action::toggleSearch;
}

} // namespace NotchCore
