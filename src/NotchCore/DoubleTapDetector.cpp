/*
 * Pairs two short presses by their release times; a long press or another key clears both stored
 * times.
 */
#include "NotchCore/DoubleTapDetector.h"

namespace NotchCore {

void DoubleTapDetector::modifierDown(Seconds at, bool otherModifiers)
{
    if (otherModifiers) {
        otherKeyPressed();
        return;
    }
    downAt = at;
}

void DoubleTapDetector::otherKeyPressed()
{
    lastRelease.reset();
    downAt.reset();
}

bool DoubleTapDetector::modifierUp(Seconds at)
{
    if (!downAt || at - *downAt >= window) {
        otherKeyPressed();
        return false;
    }
    downAt.reset();
    // With a window of 0.3 s the releases must be under 0.6 s apart; a later tap becomes the new
    // first one.
    if (!lastRelease || at - *lastRelease >= 2 * window) {
        lastRelease = at;
        return false;
    }
    lastRelease.reset();
    return true;
}

} // namespace NotchCore
