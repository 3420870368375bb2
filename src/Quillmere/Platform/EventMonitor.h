#pragma once

#include <QObject>
#include <QPoint>

namespace Platform {

/// Pointer events and the volume and brightness keys of the whole session, including those
/// that go to other applications. No event is swallowed and no key is grabbed. Positions
/// are Qt global coordinates (top-left origin, logical pixels). GUI thread only.
class EventMonitor : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// The volume and brightness keys.
    enum class LevelKey { volumeUp, volumeDown, mute, brightnessUp, brightnessDown };
    Q_ENUM(LevelKey)

    /// Starts listening; false when the session offers no global input (said once in the log).
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

    /// The monitor in use: X11 unless a test installed another.
    static EventMonitor& instance();
    /// Installs `monitor` (nullptr restores the X11 one). The caller keeps ownership.
    static void setInstance(EventMonitor* monitor);

signals:
    /// The pointer moved; `leftDragging` while the left button is held.
    void pointerMoved(QPoint position, bool leftDragging);
    void leftMouseDown(QPoint position);
    void leftMouseUp(QPoint position);
    /// One notch of a wheel: dy > 0 away from the user, dx > 0 to the right.
    void scrolled(QPoint position, int dx, int dy);
    /// A volume or brightness key went down, again on each repeat of a held key.
    void levelKeyPressed(Platform::EventMonitor::LevelKey key);
};

} // namespace Platform
