#include "Platform/SoundPlayer.h"

#include <QFile>
#include <QSoundEffect>
#include <QUrl>

namespace Platform {

namespace {
SoundPlayer* g_player = nullptr;
} // namespace

SoundPlayer& SoundPlayer::instance()
{
    if (g_player)
        return *g_player;
    // Never destroyed: the effects must not outlive the multimedia backend at exit.
    static auto* system = new SystemSoundPlayer;
    return *system;
}

void SoundPlayer::setInstance(SoundPlayer* player)
{
    g_player = player;
}

SystemSoundPlayer::~SystemSoundPlayer()
{
    qDeleteAll(m_effects);
}

void SystemSoundPlayer::play(const QString& name)
{
    QSoundEffect* effect = m_effects.value(name);
    if (!effect) {
        const QString resource = QStringLiteral(":/qt/qml/Quillmere/sounds/") + name + QStringLiteral(".wav");
        if (!QFile::exists(resource))
            return;
        effect = new QSoundEffect;
        effect->setSource(QUrl(QStringLiteral("qrc") + resource));
        m_effects.insert(name, effect);
    }
    effect->play();
}

} // namespace Platform
