#pragma once

#include "Platform/ManagedWindow.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Platform {
class Clock;
class DesktopEntries;
class WindowManager;
} // namespace Platform

class Prefs;

class QQmlEngine;
class QJSEngine;

/// Other programs' windows as snapping and the presets need them: the window under a point,
/// frames, and moves that are checked to have landed; for the windows page, the frontmost
/// windows of one screen (at most four), the presets that fit their number, applying one and
/// putting the windows back ("Dismantle"). Rectangles are Qt global coordinates, decorations
/// included. The Shell makes one for the process. GUI thread only.
class WindowService final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool trusted READ trusted NOTIFY trustedChanged)
    /// The listed windows, front to back: maps of id, appName and icon (an image source, ""
    /// without one).
    Q_PROPERTY(QVariantList windows READ windowsVariant NOTIFY windowsChanged)
    /// The presets for the number of listed windows: maps of id, name and blocks (each slot's
    /// rectangle in a tile diagram of 86 × 64: laid into the rectangle at (5, 5), 76 × 54,
    /// 2 apart).
    Q_PROPERTY(QVariantList presets READ presetsVariant NOTIFY presetsChanged)
    /// The id of the preset applied last, "" until one is applied and after a dismantle.
    Q_PROPERTY(QString activePresetID READ activePresetID NOTIFY arrangementChanged)
    Q_PROPERTY(bool canDismantle READ canDismantle NOTIFY arrangementChanged)

public:
    /// One listed window.
    struct DesktopWindow {
        Platform::WindowId id = 0;
        /// The program's name: its window class, else "App".
        QString appName;
        /// The program's desktop entry id, for its icon; empty without one.
        QString desktopId;
        /// The bounds as listed.
        QRect frame;
        friend bool operator==(const DesktopWindow&, const DesktopWindow&) = default;
    };

    /// The image provider that serves window icons as "image://windowicons/<desktop id>".
    static constexpr const char* kIconProvider = "windowicons";
    /// How long a move may take to show in the window's frame before it counts as refused.
    static constexpr double kMoveTimeout = 1.0;
    /// How often the frame is read while waiting for a move.
    static constexpr double kMovePoll = 0.05;

    /// `windowManager` reads and moves the windows; `clock` times the check of a move.
    /// `prefs` gives the gap between arranged windows (none without), `entries` the icons (none
    /// without).
    WindowService(Platform::WindowManager& windowManager, Platform::Clock& clock, const Prefs* prefs = nullptr,
                  const Platform::DesktopEntries* entries = nullptr, QObject* parent = nullptr);
    ~WindowService() override;
    /// The QML singleton: the engine's WindowService (see Platform::QmlInstances).
    static WindowService* create(QQmlEngine* engine, QJSEngine*);

    /// Whether the process may read and move other windows (an EWMH window manager
    /// answers), as noted at creation or at the last refreshTrust().
    bool trusted() const { return m_trusted; }
    /// Asks the window manager again, for a permission that can be granted while running.
    Q_INVOKABLE void refreshTrust();

    /// Re-reads trust, then the frontmost windows of other programs whose centre lies on the
    /// screen `screenFrame` and the presets for their number. The arrangement is kept.
    Q_INVOKABLE void refresh(const QRect& screenFrame);
    /// Arranges the listed windows into the slots of the preset `presetID` (one of `presets`)
    /// on the screen `screenFrame` and raises them, the frontmost last. The frames from before
    /// the first preset are kept for dismantle().
    Q_INVOKABLE void apply(const QString& presetID, const QRect& screenFrame);
    /// Puts every window back where it was before the first preset, and forgets the arrangement.
    Q_INVOKABLE void dismantle();

    const std::vector<DesktopWindow>& listedWindows() const { return m_listed; }
    QString activePresetID() const;
    bool canDismantle() const;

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
    void windowsChanged();
    void presetsChanged();
    void arrangementChanged();

private:
    QVariantList windowsVariant() const;
    QVariantList presetsVariant() const;
    /// Whether the desktop entry `id` has an icon to show.
    bool hasIcon(const QString& desktopId) const;

    Platform::WindowManager& m_windowManager;
    Platform::Clock& m_clock;
    const Prefs* m_prefs;
    const Platform::DesktopEntries* m_entries;
    bool m_trusted = false;
    std::vector<DesktopWindow> m_listed;
    // The presets and the arrangement, kept out of this header: the core's preset type has a
    // member that Qt's keywords would hide.
    struct Presets;
    std::unique_ptr<Presets> m_presets;
};
