#include "Platform/HapticsBackend.h"

#include "App/Log.h"

namespace Platform {

namespace {
HapticsBackend* g_backend = nullptr;
}

HapticsBackend& HapticsBackend::instance()
{
    static NullHapticsBackend linuxBackend;
    return g_backend ? *g_backend : linuxBackend;
}

void HapticsBackend::setInstance(HapticsBackend* backend)
{
    g_backend = backend;
}

void NullHapticsBackend::perform(HapticPattern)
{
    if (!m_told) {
        m_told = true;
        Log::info(QStringLiteral("Cannot play trackpad haptics because Linux offers no API for them"));
    }
}

} // namespace Platform
