#pragma once

#include "Platform/WindowTitles.h"

#include <QMutex>

#include <memory>

namespace Platform {

/// Window titles through X11: the window manager's _NET_CLIENT_LIST_STACKING (or
/// _NET_CLIENT_LIST), each window's _NET_WM_NAME (else WM_NAME), WM_CLASS and
/// _NET_WM_PID, the X-Resource extension's client process where a window names none,
/// and _NET_ACTIVE_WINDOW. Reads on a connection of its own, opened on first use and
/// again after the server went away; without an X server it logs one line and lists
/// nothing. Any thread.
class X11WindowTitles final : public WindowTitles {
public:
    X11WindowTitles();
    ~X11WindowTitles() override;

    QList<TopWindow> windows() const override;

private:
    struct Connection;
    bool connectToServer() const;

    mutable QMutex m_mutex;
    mutable std::unique_ptr<Connection> m_connection;
    mutable bool m_told = false;
};

} // namespace Platform
