#include "Features/Music/AudioLevels.h"

#include "Platform/Log.h"
#include "Platform/QmlInstances.h"

AudioLevels::AudioLevels(QObject* parent) : QObject(parent), m_levels(kBands, 0.0f)
{
}

AudioLevels* AudioLevels::create(QQmlEngine* engine, QJSEngine*)
{
    return Platform::QmlInstances::create<AudioLevels>(engine);
}

void AudioLevels::start()
{
    Log::info(QStringLiteral("AudioLevels: the audio tap is not built yet"));
}
