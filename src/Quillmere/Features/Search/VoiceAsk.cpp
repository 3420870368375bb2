#include "Features/Search/VoiceAsk.h"

#include "App/Log.h"

VoiceAsk& VoiceAsk::shared()
{
    // Kept for the whole process and never destroyed, so nothing outlives the application object.
    static auto* instance = new VoiceAsk;
    return *instance;
}

void VoiceAsk::start()
{
    Log::info(QStringLiteral("VoiceAsk: voice questions are not built yet"));
}
