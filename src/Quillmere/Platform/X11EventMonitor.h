#pragma once

#include "Platform/EventMonitor.h"

#include <QHash>
#include <QPointer>

class QSocketNotifier;
struct xcb_connection_t;

namespace Platform {

/// Session-wide pointer events from XInput2 raw events on the root window, read on a
/// connection of our own whose socket a QSocketNotifier watches. Raw events carry no
/// position, so each one asks the server where the pointer is. Raw key presses are looked
/// up in the keyboard map (kept, and read again when it changes) for the XF86 volume and
/// brightness keys; other keys are dropped unread.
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

    xcb_connection_t* m_connection = nullptr;
    quint32 m_root = 0;
    quint8 m_xinputOpcode = 0;
    QSocketNotifier* m_notifier = nullptr;
    QHash<quint32, LevelKey> m_levelKeys;
    bool m_leftDown = false;
    bool m_told = false;
};

} // namespace Platform
