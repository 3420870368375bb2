#pragma once

#include <QObject>
#include <QPoint>

namespace Platform {

/// Pointer events, the modifier keys and the volume and brightness keys of the whole session,
/// including those that go to other applications. No event is swallowed and no key is grabbed. Positions
/// are Qt global coordinates (top-left origin, logical pixels). GUI thread only.
class EventMonitor : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// The volume and brightness keys.
    enum class LevelKey { volumeUp, volumeDown, mute, brightnessUp, brightnessDown };
    Q_ENUM(LevelKey)

    /// The media keys (play and pause both toggle).
    enum class MediaKey { playPause, next, previous };
    Q_ENUM(MediaKey)

    /// Starts listening; false when the session offers no global input (said once in the log).
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

signals:
    /// The pointer moved; `leftDragging` while the left button is held.
    void pointerMoved(QPoint position, bool leftDragging);
    void leftMouseDown(QPoint position);
    void leftMouseUp(QPoint position);
    /// One notch of a wheel: dy > 0 away from the user, dx > 0 to the right.
    void scrolled(QPoint position, int dx, int dy);
    /// A volume or brightness key went down, again on each repeat of a held key.
    void levelKeyPressed(Platform::EventMonitor::LevelKey key);
    /// A media key went down. It is only watched: the desktop still hands it to a player.
    void mediaKeyPressed(Platform::EventMonitor::MediaKey key);
    /// A modifier key went down or up. `key` and `flags` (the modifiers held after the
    /// change) are in NotchCore::SearchHotkey's numbering; `seconds` is the event's own time
    /// on the display server's clock (only differences count).
    void modifierChanged(int key, quint32 flags, double seconds);
    /// A key that is no modifier went down.
    void otherKeyPressed();
};

} // namespace Platform
