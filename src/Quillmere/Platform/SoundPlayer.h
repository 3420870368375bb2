#pragma once

#include <QHash>
#include <QString>

class QObject;

namespace Platform {

/// Plays the short alert sounds of the program by name ("Tink", "Pop"). GUI thread only.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    /// Starts the sound; a sound that cannot be loaded is skipped.
    virtual void play(const QString& name) = 0;
};

/// Our own short WAVs from the resources, played with Qt Multimedia (from the media module,
/// loaded with the first sound).
class SystemSoundPlayer final : public SoundPlayer {
public:
    ~SystemSoundPlayer() override;
    void play(const QString& name) override;

private:
    QHash<QString, QObject*> m_effects;
};

} // namespace Platform
