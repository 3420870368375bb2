#pragma once

#include <QObject>

/// Volume and brightness levels shown in the notch.
class LevelHUD final : public QObject {
    Q_OBJECT

public:
    static LevelHUD& shared();

    /// Installs the volume listeners and level-key monitors, once per process.
    void start();

private:
    LevelHUD() = default;
};
