#pragma once

#include <QObject>

/// Volume and brightness levels shown in the notch.
class LevelHUD final : public QObject {
    Q_OBJECT

public:
    explicit LevelHUD(QObject* parent = nullptr) : QObject(parent) { }

    /// Installs the volume listeners and level-key monitors, once per process.
    void start();
};
