#include "Features/Music/AudioLevels.h"

#include "App/Log.h"

AudioLevels& AudioLevels::shared()
{
    static AudioLevels instance;
    return instance;
}

AudioLevels::AudioLevels() : m_levels(kBands, 0.0f) {}

void AudioLevels::start()
{
    Log::info(QStringLiteral("AudioLevels: the audio tap is not built yet"));
}
