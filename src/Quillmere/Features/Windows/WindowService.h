#pragma once

#include "Platform/ManagedWindow.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace Platform {
class Clock;
class WindowManager;
} // namespace Platform

class QQmlEngine;
class QJSEngine;

/// Other programs' windows as snapping and the presets need them: the window under a point,
/// frames, and moves that are checked to have landed. Rectangles are Qt global coordinates,
/// decorations included. The Shell makes one for the process. GUI thread only.
class WindowService final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool trusted READ trusted NOTIFY trustedChanged)

public:
    /// How long a move may take to show in the window's frame before it counts as refused.
    static constexpr double kMoveTimeout = 1.0;
    /// How often the frame is read while waiting for a move.
    static constexpr double kMovePoll = 0.05;

    /// `windowManager` reads and moves the windows; `clock` times the check of a move.
    WindowService(Platform::WindowManager& windowManager, Platform::Clock& clock, QObject* parent = nullptr);
    /// The QML singleton: the engine's WindowService (see Platform::QmlInstances).
    static WindowService* create(QQmlEngine* engine, QJSEngine*);

    /// Whether the process may read and move other windows (an EWMH window manager
    /// answers), as noted at creation or at the last refreshTrust().
    bool trusted() const { return m_trusted; }
    /// Asks the window manager again, for a permission that can be granted while running.
    void refreshTrust();

    /// The window of another program that a press at `global` reaches; none over the
    /// desktop, a bar, or a window of ours.
    std::optional<Platform::ManagedWindow> windowAt(QPoint global) const;
    /// A window's frame; none once it has gone or cannot be read.
    std::optional<QRect> frame(Platform::WindowId id) const;
    /// The part of a screen (its frame) that windows may fill.
    QRect visibleFrame(const QRect& screenFrame) const;

    /// Asks for `id` to take `frame` and raises it, then calls `done` with whether the
    /// window's frame became `frame` (within a pixel) before kMoveTimeout: a move that the
    /// window manager refused, clamped or ignored reports false.
    void moveAndRaise(Platform::WindowId id, const QRect& frame, std::function<void(bool moved)> done);

signals:
    void trustedChanged();

private:
    Platform::WindowManager& m_windowManager;
    Platform::Clock& m_clock;
    bool m_trusted = false;
};
