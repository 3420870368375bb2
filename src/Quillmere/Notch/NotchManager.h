#pragma once

#include "Base/NotchPage.h"
#include "Base/NotchToast.h"
#include "Notch/ClosedActivity.h"
#include "Notch/Haptics.h"
#include "Notch/NotchController.h"
#include "Platform/Clock.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QQuickWindow>

#include <functional>
#include <optional>

class AgentStore;
class CalendarStore;
class MusicController;
class TimerStore;

namespace Platform {
class EventMonitor;
class HapticsBackend;
class TextMeasurer;
} // namespace Platform

/// The owner of every notch: one controller per shown screen, rebuilt when the screens or the
/// display preferences change. Feeds the controllers pointer, file-drag and scroll input,
/// and copies the closed band's activity into every notch. GUI thread only.
class NotchManager final : public QObject {
    Q_OBJECT

public:
    /// What the manager reads and drives. The Shell hands over its own; a test builds one with
    /// fakes. Without an engine the panels are made without views.
    struct Collaborators {
        Platform::Clock& clock;
        const Prefs& prefs;
        Platform::Screens& screens;
        Platform::EventMonitor& monitor;
        Platform::HapticsBackend& haptics;
        const Platform::TextMeasurer& measurer;
        QuickSearch& search;
        MusicController& music;
        TimerStore& timers;
        CalendarStore& calendar;
        AgentStore& agents;
        QQmlEngine* engine = nullptr;
    };

    static constexpr double kScreenDebounce = 0.3;
    static constexpr double kPrefsDebounce = 0.05;
    static constexpr double kRetireDelay = 0.22;
    static constexpr double kAppearDelay = 0.18;
    static constexpr double kFirstAppearDelay = 0.05;
    static constexpr double kDragEndDelay = 0.4;

    explicit NotchManager(const Collaborators& collaborators, QObject* parent = nullptr);
    ~NotchManager() override;

    /// Builds the notches and installs every subscription and monitor. Called once at launch.
    void start();
    /// Replaces every notch; shows none while Prefs::notchHidden is on.
    void rebuild();

    const QList<NotchController*>& controllers() const { return m_controllers; }
    /// Whether any notch is open or opening.
    bool anyOpen() const;
    /// The controller whose screen holds the pointer, else the first; none without notches.
    NotchController* active() const;
    /// The controller whose screen holds `p` (Qt global coordinates).
    NotchController* controller(QPointF p) const;

    /// Opens the active notch on `page`. Asked while the notches are about to be rebuilt,
    /// it opens the new active notch once they are.
    void openActive(NotchPage page, bool sticky);
    /// Shows or closes search in the active notch, or the floating panel when no notch shows.
    void toggleSearch();

    void updateActivity() { m_activity.updateActivity(); }
    void updateEars() { m_activity.updateEars(); }
    void flash(const NotchToast& toast) { m_activity.flash(toast); }
    void clearToast() { m_activity.clearToast(); }
    void nudge() { m_activity.nudge(); }
    /// A control pressed against its limit: the haptic bump and the shake.
    void bumpAtLimit()
    {
        m_haptics.limit();
        nudge();
    }
    /// A level key pressed at the end of its range: the full level, the limit bump, the shake.
    void flashAtLimit(NotchToast::LevelKind kind);
    Haptics& haptics() { return m_haptics; }
    ClosedActivity& activity() { return m_activity; }

    /// Where the drag-and-drop selection's changes are read (tests replace it).
    void setDragCounter(std::function<quint64()> counter) { m_dragCounter = std::move(counter); }

    /// Pointer input, whether it comes from the session-wide monitor or from a panel.
    void pointerMoved(QPointF p, bool leftDragging);
    void leftMouseDown();
    void leftMouseUp();

signals:
    /// A preference changed (any of them).
    void preferencesChanged();
    /// A notch's context menu wants the settings window on `tab` (its title).
    void settingsRequested(const QString& tab);
    /// A panel was made (for the frame log).
    void panelCreated(QQuickWindow* panel);
    /// Files were dropped on a notch.
    void filesDropped(const QList<QUrl>& urls);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleRebuild();
    void installMonitors();
    void applyActivity();
    void applyEars();
    void applyNudge();
    ClosedInputs readInputs() const;

    Collaborators m_parts;
    Haptics m_haptics;
    NotchContext m_context;
    QList<NotchController*> m_controllers;
    bool m_started = false;
    ClosedActivity m_activity;
    Platform::Debouncer m_screenDebounce;
    Platform::Debouncer m_prefsDebounce;
    /// A rebuild for a changed preference waits for the next turn of the event loop.
    bool m_rebuildPending = false;
    std::optional<std::pair<NotchPage, bool>> m_pendingOpen;
    std::function<quint64()> m_dragCounter;
    quint64 m_dragChangeCount = 0;
    bool m_fileDragActive = false;
};
