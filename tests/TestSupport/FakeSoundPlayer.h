#pragma once

#include "Platform/SoundPlayer.h"

#include <QStringList>

namespace Testing {

/// Records the sounds played instead of playing them; installs itself for its lifetime.
class FakeSoundPlayer final : public Platform::SoundPlayer {
public:
    FakeSoundPlayer() { Platform::SoundPlayer::setInstance(this); }
    ~FakeSoundPlayer() override { Platform::SoundPlayer::setInstance(nullptr); }
    void play(const QString& name) override { played.append(name); }

    QStringList played;
};

} // namespace Testing
