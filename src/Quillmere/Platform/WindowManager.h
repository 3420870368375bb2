#pragma once

#include "Platform/ManagedWindow.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QRect>

#include <memory>
#include <optional>

namespace Platform {

class DesktopEntries;

/// The desktop's window manager, as far as this program needs it. On X11 an EWMH window
/// manager is what lets us read and move other programs' windows, so its presence is
/// what "accessibility trust" means here. Rectangles and points are Qt global coordinates.
/// GUI thread only.
class WindowManager {
public:
    virtual ~WindowManager() = default;

    /// True when the program may read, move and raise other windows.
    virtual bool isTrusted() const = 0;

    /// Every window the window manager manages, ours included, front to back (the top of
    /// the stacking order first), on every desktop, minimised ones too.
    virtual QList<ManagedWindow> windows() const = 0;
    /// One window read afresh; none once it has gone.
    virtual std::optional<ManagedWindow> window(WindowId id) const = 0;
    /// The window that a click at `global` would reach: none over the desktop, a dock or a
    /// top bar, a window the manager does not manage (an open menu, a tooltip), or a window
    /// of this process. Windows that let clicks through do not count.
    virtual std::optional<ManagedWindow> windowAt(QPoint global) const = 0;
    /// Just the frame of a window (fewer round trips than window()); none once it has gone.
    virtual std::optional<QRect> frame(WindowId id) const = 0;
    /// The work area of the current desktop: the desktop less the space that docks and
    /// panels reserve; none when the window manager publishes none.
    virtual std::optional<QRect> workArea() const = 0;

    /// Asks for the window's frame to become `frame` (decorations included), first taking
    /// it out of the maximised or full-screen state. The window manager may still refuse,
    /// clamp to the window's size limits or move it later: read frame() to see where it
    /// went. False when the request could not be made (no window manager, the window gone).
    virtual bool setFrame(WindowId id, const QRect& frame) = 0;
    /// Raises the window and gives it the keyboard; a minimised window is restored and
    /// one on another desktop brought to view. False when the request could not be made.
    virtual bool activate(WindowId id) = 0;
    /// Minimises the window. False when the request could not be made.
    virtual bool minimize(WindowId id) = 0;

    /// The part of a screen (its frame in Qt global coordinates) that windows may fill.
    QRect visibleFrame(const QRect& screenFrame) const;
    /// Whether the window's frame is now `wanted`, within a pixel on every edge: how a
    /// caller tells a move that landed from one the window manager refused or clamped.
    bool hasFrame(WindowId id, const QRect& wanted) const;

    /// The window manager in use: the X11 one unless a test installed another.
    static WindowManager& instance();
    /// Installs `manager` (nullptr restores the X11 one). The caller keeps ownership.
    static void setInstance(WindowManager* manager);
};

/// The window manager of the X server named by $DISPLAY, through EWMH, on a connection of
/// its own (the Qt platform may be offscreen or Wayland): trusted while an EWMH window
/// manager runs (_NET_SUPPORTING_WM_CHECK on the root window, confirmed on the check window
/// itself); windows from _NET_CLIENT_LIST_STACKING; moves with _NET_MOVERESIZE_WINDOW;
/// activation with _NET_ACTIVE_WINDOW; minimising with WM_CHANGE_STATE. Without an X server
/// it is not trusted, lists nothing, refuses every request and says so once in the log.
class X11WindowManager final : public WindowManager {
public:
    /// `entries` (may be null) finds the desktop entries of the windows' applications;
    /// windows of `ownPid` are this program's own.
    explicit X11WindowManager(const DesktopEntries* entries = nullptr,
                              qint64 ownPid = QCoreApplication::applicationPid());
    ~X11WindowManager() override;

    bool isTrusted() const override;
    QList<ManagedWindow> windows() const override;
    std::optional<ManagedWindow> window(WindowId id) const override;
    std::optional<ManagedWindow> windowAt(QPoint global) const override;
    std::optional<QRect> frame(WindowId id) const override;
    std::optional<QRect> workArea() const override;
    bool setFrame(WindowId id, const QRect& frame) override;
    bool activate(WindowId id) override;
    bool minimize(WindowId id) override;

private:
    class Connection;
    /// The open connection, made on first use and again when $DISPLAY changed or the
    /// server went away; null without an X server.
    Connection* connection() const;
    /// connection(), saying once in the log when there is none.
    Connection* use() const;
    QList<ManagedWindow> read(const QList<WindowId>& ids) const;
    QString desktopIdFor(const QStringList& candidates) const;

    const DesktopEntries* m_entries;
    qint64 m_ownPid;
    mutable std::unique_ptr<Connection> m_connection;
    mutable bool m_told = false;
    mutable QHash<QString, QString> m_desktopIds;
    mutable quint64 m_entriesGeneration = 0;
};

} // namespace Platform
