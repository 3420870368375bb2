#pragma once

#include <QByteArrayList>
#include <QWindow>

#include <optional>

namespace Platform {

/// Window-manager hints, keyboard focus and input shape of our own overlay windows on X11.
/// Every call does nothing when the application does not run on X11; the first such call
/// says so once in the log.
class X11Window {
public:
    X11Window() = delete;

    /// Whether the application talks to an X server.
    static bool available();

    /// Before the window is first mapped: on every desktop, sticky, skipped by taskbars
    /// and pagers.
    static void prepareOverlay(WId window);
    /// After the window is mapped: asks the window manager for the same through client
    /// messages to the root window.
    static void requestOverlay(WId window);
    /// An empty input shape lets clicks reach whatever lies below; otherwise the whole
    /// window takes input again.
    static void setClickThrough(WId window, bool passThrough);
    /// Asks the window manager to activate `window` (as a pager would, so it is honoured).
    static void activate(WId window);
    /// Hands the keyboard focus back to the window under the pointer.
    static void dropFocus();

    /// The window manager's _NET_ACTIVE_WINDOW, 0 when none.
    static WId activeWindow();
    /// The atom names in the window's _NET_WM_STATE.
    static QByteArrayList netWmState(WId window);
    /// The window's _NET_WM_DESKTOP, if set.
    static std::optional<quint32> desktop(WId window);
    /// The rectangles of the window's input shape.
    static QList<QRect> inputShape(WId window);
};

} // namespace Platform
