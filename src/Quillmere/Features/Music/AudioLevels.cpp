#include "Features/Music/AudioLevels.h"

#include "App/Log.h"

AudioLevels& AudioLevels::shared()
{
    // Kept for the whole process and never destroyed, so nothing outlives the application object.
    static auto* instance = new AudioLevels;
    return *instance;
}

AudioLevels::AudioLevels() : m_levels(kBands, 0.0f) {}

void AudioLevels::start()
{
    Log::info(QStringLiteral("AudioLevels: the audio tap is not built yet"));
}
