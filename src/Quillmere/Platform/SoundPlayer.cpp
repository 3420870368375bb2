/*
 * Plays bundled WAV sounds by name through the media module, keeping one effect per name from its
 * first use until the player deletes them all.
 */
#include "Platform/SoundPlayer.h"

#include "Platform/MediaModule.h"

#include <QFile>
#include <QUrl>

namespace Platform {

SystemSoundPlayer::~SystemSoundPlayer()
{
    qDeleteAll(m_effects);
}

void SystemSoundPlayer::play(const QString& name)
{
    QObject* effect = m_effects.value(name);
    if (!effect) {
        const QString resource = QStringLiteral(":/qt/qml/Quillmere/Platform/sounds/") + name + QStringLiteral(".wav");
        // Nothing is stored on this exit, so a later call tries again.
        if (!QFile::exists(resource) || !media())
            return;
        const QUrl source(QStringLiteral("qrc") + resource);
        effect = media()->newSound(&source);
        m_effects.insert(name, effect);
    }
    media()->playSound(effect);
}

} // namespace Platform
