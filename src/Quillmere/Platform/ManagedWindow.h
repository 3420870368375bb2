#pragma once

#include <QRect>
#include <QString>

#include <optional>

namespace Platform {

/// A top-level window's number: its X window id (the client window, not the window
/// manager's frame around it).
using WindowId = quint32;

/// What a window says it is (_NET_WM_WINDOW_TYPE). A window that names no type is a
/// dialog when it is transient for another window, else a normal one.
enum class WindowType { Normal, Dialog, Utility, Toolbar, Menu, Splash, Dock, Desktop, Notification, Other };

/// The _NET_WM_DESKTOP value of a window shown on every desktop.
inline constexpr quint32 kAllDesktops = 0xFFFFFFFF;

/// One top-level window of any program, as the window manager manages it.
struct ManagedWindow {
    WindowId id = 0;
    /// The owning process: _NET_WM_PID, else the X server's record of the client; -1 unknown.
    qint64 pid = -1;
    /// One of this program's own windows (the notch panels, the settings window, previews).
    bool ours = false;
    /// _NET_WM_NAME, else WM_NAME.
    QString title;
    /// WM_CLASS: the class (for example "Firefox") and the instance name ("Navigator").
    QString className;
    QString instanceName;
    /// The application's desktop entry id ("org.gnome.Nautilus"), empty when none was found.
    QString desktopId;
    /// The outer frame in Qt global coordinates: the window manager's decorations included,
    /// the invisible shadow margins that a client-side decorated window declares left out.
    QRect frame;
    /// _NET_WM_DESKTOP: the desktop (workspace) the window is on, kAllDesktops on all.
    std::optional<quint32> desktop;
    WindowType type = WindowType::Normal;
    /// Minimised (_NET_WM_STATE_HIDDEN).
    bool minimized = false;
    /// Maximised across, down or both.
    bool maximized = false;
    bool fullscreen = false;
    /// Mapped and shown now: false while minimised or on another desktop.
    bool viewable = false;
    /// _NET_WM_WINDOW_OPACITY as 0 to 1; 1 when the window sets none.
    double opacity = 1;

    friend bool operator==(const ManagedWindow&, const ManagedWindow&) = default;
};

} // namespace Platform
