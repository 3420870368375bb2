#pragma once

#include "Platform/EventMonitor.h"

#include <QHash>
#include <QPointer>
#include <QSet>

class QSocketNotifier;
struct xcb_connection_t;

namespace Platform {

/// Session-wide pointer events from XInput2 raw events on the root window, read on a
/// connection of our own whose socket a QSocketNotifier watches. Raw events carry no
/// position, so each one asks the server where the pointer is. Raw key presses and releases
/// are looked up in the keyboard map (kept, and read again when it changes): the modifier
/// keys (held ones are tracked, since raw events carry no modifier state), the XF86 volume
/// and brightness keys, and any other key as just "another key".
class X11EventMonitor final : public EventMonitor {
    Q_OBJECT

public:
    explicit X11EventMonitor(QObject* parent = nullptr);
    ~X11EventMonitor() override;

    bool start() override;
    void stop() override;
    bool isRunning() const override { return m_connection != nullptr; }

private:
    void readEvents();
    QPoint pointer() const;
    void readKeyboardMap();
    void keyEvent(quint32 keycode, bool down, quint32 time);
    quint32 heldFlags() const;

    struct Modifier {
        int key = 0;
        quint32 flag = 0;
    };

    xcb_connection_t* m_connection = nullptr;
    quint32 m_root = 0;
    quint8 m_xinputOpcode = 0;
    QSocketNotifier* m_notifier = nullptr;
    QHash<quint32, LevelKey> m_levelKeys;
    QHash<quint32, MediaKey> m_mediaKeys;
    QHash<quint32, Modifier> m_modifierKeys;
    QSet<quint32> m_heldModifiers;
    bool m_leftDown = false;
    bool m_told = false;
};

} // namespace Platform
