#include "Features/Search/VoiceAsk.h"

#include "Platform/Log.h"

void VoiceAsk::start()
{
    Log::info(QStringLiteral("VoiceAsk: voice questions are not built yet"));
}
