#include "Features/Search/VoiceAsk.h"

#include "App/Log.h"

VoiceAsk& VoiceAsk::shared()
{
    static VoiceAsk instance;
    return instance;
}

void VoiceAsk::start()
{
    Log::info(QStringLiteral("VoiceAsk: voice questions are not built yet"));
}
