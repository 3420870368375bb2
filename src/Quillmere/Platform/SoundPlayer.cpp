#include "Platform/SoundPlayer.h"

#include <QFile>
#include <QSoundEffect>
#include <QUrl>

namespace Platform {

SystemSoundPlayer::~SystemSoundPlayer()
{
    qDeleteAll(m_effects);
}

void SystemSoundPlayer::play(const QString& name)
{
    QSoundEffect* effect = m_effects.value(name);
    if (!effect) {
        const QString resource = QStringLiteral(":/qt/qml/Quillmere/Platform/sounds/") + name + QStringLiteral(".wav");
        if (!QFile::exists(resource))
            return;
        effect = new QSoundEffect;
        effect->setSource(QUrl(QStringLiteral("qrc") + resource));
        m_effects.insert(name, effect);
    }
    effect->play();
}

} // namespace Platform
