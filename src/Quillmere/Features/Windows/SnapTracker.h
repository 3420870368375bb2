#pragma once

#include "NotchCore/SnapGesture.h"

#include "Features/Windows/SnapSurface.h"

#include <QObject>
#include <QPoint>

#include <memory>

class Prefs;
class SnapPreviewWindow;
class WindowService;

namespace Platform {
class Clock;
class EventMonitor;
class HapticsBackend;
class Screens;
} // namespace Platform

/// Snaps a window dragged into the notch: follows the session's pointer, runs the snapping
/// gesture over it and carries out what the gesture asks of the notches, the preview and
/// the windows. The gesture's space is the window space of Platform::ScreenSpace; this is
/// where Qt's global coordinates are turned into it and back. GUI thread only.
class SnapTracker final : public QObject, private NotchCore::SnapWorld {
    Q_OBJECT

public:
    struct Collaborators {
        Platform::EventMonitor& monitor;
        WindowService& windows;
        SnapSurface& notches;
        const Prefs& prefs;
        const Platform::Screens& screens;
        Platform::Clock& clock;
        /// The alignment tick on entering a zone, whatever the haptics preference says.
        Platform::HapticsBackend& haptics;
    };

    explicit SnapTracker(const Collaborators& collaborators, QObject* parent = nullptr);
    ~SnapTracker() override;

    /// Follows the pointer from now on. Called once at launch.
    void start();
    /// Shows the active notch's picker with the left half of "Halves" highlighted and
    /// previewed for a moment; moves no window.
    void demo();

    const NotchCore::SnapGesture& gesture() const { return m_gesture; }
    SnapPreviewWindow& preview() { return *m_preview; }

private:
    void mouseDown(QPoint global);
    void mouseDragged(QPoint global);
    void mouseUp();
    void apply(const NotchCore::SnapGesture::Effects& effects);
    void drop(const NotchCore::SnapGesture::Drop& drop);

    NotchCore::SnapNotch describe(const SnapSurface::Notch& notch) const;

    bool snappingAllowed() const override;
    std::optional<NotchCore::WindowHandle> windowAt(NotchCore::Point point) const override;
    std::optional<NotchCore::Rect> frame(NotchCore::WindowHandle window) const override;
    std::optional<NotchCore::SnapNotch> notchAt(NotchCore::Point point) const override;
    std::optional<NotchCore::SnapNotch> notch(int id) const override;
    NotchCore::Point pickerPoint(int id, NotchCore::Point point) const override;
    double windowGap() const override;

    Collaborators m_c;
    NotchCore::SnapGesture m_gesture;
    std::unique_ptr<SnapPreviewWindow> m_preview;
};
