#pragma once

#include "Platform/SoundPlayer.h"

#include <QStringList>

namespace Testing {

/// Records the sounds played instead of playing them.
class FakeSoundPlayer final : public Platform::SoundPlayer {
public:
    void play(const QString& name) override { played.append(name); }

    QStringList played;
};

} // namespace Testing
