#pragma once

#include "Platform/CapsLock.h"

struct xcb_connection_t;
class QSocketNotifier;

namespace Platform {

/// Caps Lock from the XKB "Caps Lock" indicator of the core keyboard, on an X connection of
/// our own. The indicator's changes arrive as XKB events and are kept, so isOn() makes no
/// round trip to the server.
class XkbCapsLock final : public CapsLock {
    Q_OBJECT

public:
    explicit XkbCapsLock(QObject* parent = nullptr);
    ~XkbCapsLock() override;

    bool isOn() override;
    bool pushesChanges() const override { return m_connection != nullptr; }

private:
    bool open();
    void close();
    void readEvents();

    xcb_connection_t* m_connection = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    quint8 m_xkbEvent = 0;
    quint32 m_indicatorBit = 0;
    bool m_on = false;
    bool m_tried = false;
};

} // namespace Platform
