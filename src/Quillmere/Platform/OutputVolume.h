#pragma once

#include <QObject>

#include <optional>

namespace Platform {

/// The default output's level: volume 0 to 1 (the desktop's volume slider) and mute.
struct VolumeState {
    double volume = 0;
    bool muted = false;
    bool operator==(const VolumeState&) const = default;
};

/// The default audio output's volume and mute, followed. Readings are kept, so reading them
/// costs nothing. GUI thread only.
class OutputVolume : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// Connects to the sound server and follows it.
    virtual void start() = 0;
    /// The default output's level; absent while there is none or it cannot be read.
    virtual std::optional<VolumeState> current() const = 0;

signals:
    /// Another output became the default (or the first one was found); `current()` holds its
    /// level. Not a change of level by itself.
    void outputChanged();
    /// The default output's volume or mute changed.
    void levelChanged();
};

} // namespace Platform
