/*
 * Accepts each tap without playing it; a flag in the object limits logging to once.
 */
#include "Platform/HapticsBackend.h"

#include "Platform/Log.h"

namespace Platform {

void NullHapticsBackend::perform(HapticPattern)
{
    if (!m_told) {
        m_told = true;
        Log::info(QStringLiteral("Cannot play trackpad haptics because Linux offers no API for them"));
    }
}

} // namespace Platform
