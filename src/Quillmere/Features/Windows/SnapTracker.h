#pragma once

#include <QObject>

/// Snaps a window dragged into the notch.
class SnapTracker final : public QObject {
    Q_OBJECT

public:
    explicit SnapTracker(QObject* parent = nullptr) : QObject(parent) { }

    /// Installs the mouse monitors of window snapping. Called once at launch.
    void start();
};
