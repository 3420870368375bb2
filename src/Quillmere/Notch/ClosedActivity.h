#pragma once

#include "Base/NotchToast.h"
#include "Notch/BandWidths.h"
#include "Notch/NotchState.h"
#include "Platform/Clock.h"
#include "Platform/TextMeasurer.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class Prefs;

/// Everything the band decision reads from the stores and preferences, taken at once.
struct ClosedInputs {
    bool timerRinging = false;
    QList<BandTimer> timers;
    /// The timer store's ticker time, which remaining times are measured against.
    QDateTime timerNow;

    bool approvalsPending = false;
    /// Some agent session is working or waiting.
    bool agentBusy = false;
    /// `updatedAt` of every finished agent session.
    QList<QDateTime> finishedAt;
    /// The phase word of the agent glance ("Thinking", "Needs input", ...).
    QString agentPhaseWord;

    bool eventUpcoming = false;
    bool musicPlaying = false;

    bool liveAgents = true;
    bool liveCalendar = true;
    bool liveTimer = true;
    bool liveMusic = true;

    /// Number of notches shown; side widths are only measured while there is one.
    int notchCount = 0;

    /// Copies the four preferences that switch band kinds on and off.
    void readPreferences(const Prefs& prefs);
};

/// The outcome of one band decision.
struct ClosedDecision {
    NotchState::Closed kind = NotchState::Closed::idle;
    /// A timer runs or rings, whatever the band shows.
    bool timerRunning = false;
    /// Seconds until the newest finished agent session leaves its window, plus a margin;
    /// none when no session is in its window.
    std::optional<double> recheckIn;

    bool operator==(const ClosedDecision&) const = default;
};

/// Decides, once for all screens, what the closed bands show. Owns the current toast and the
/// timers that end it, recheck the finished-agent window and refresh the band. The notch
/// manager owns one, feeds it through the input source and copies its results into every
/// notch on `changed()` and `earsChanged()`. GUI thread only.
class ClosedActivity : public QObject {
    Q_OBJECT

public:
    using InputSource = std::function<ClosedInputs()>;

    static constexpr double kFinishedWindow = 6.0;
    static constexpr double kRecheckMargin = 0.05;
    static constexpr double kRefreshInterval = 20.0;
    /// Length of the linear shake a nudge starts.
    static constexpr double kNudgeDuration = 0.42;

    /// Timers and refreshes run on `clock`; side widths are measured with `measurer`.
    ClosedActivity(Platform::Clock& clock, const Platform::TextMeasurer& measurer, QObject* parent = nullptr);

    /// The function that reads the stores and preferences; without one every input is empty.
    void setInputSource(InputSource source);
    /// Starts the periodic refresh.
    void start();

    /// Recomputes the kind, the toast and the timer-running flag, schedules the agent
    /// recheck, recomputes the side width, then emits `changed()`. Emitted on every call:
    /// notches that have not appeared take the values on every call.
    void updateActivity();
    /// Recomputes the side width and emits `earsChanged()`.
    void updateEars();
    /// Shows `toast` for its display time, replacing any toast shown now.
    void flash(const NotchToast& toast);
    /// Removes the current toast at once.
    void clearToast();
    /// Asks every notch to shake once.
    void nudge();

    NotchState::Closed closed() const { return m_closed; }
    const std::optional<NotchToast>& toast() const { return m_toast; }
    bool timerRunning() const { return m_timerRunning; }
    /// Measured side width for a timer, toast or agent band; none otherwise.
    std::optional<double> earOverride() const { return m_earOverride; }

    static ClosedDecision decide(const ClosedInputs& inputs, bool hasToast, const QDateTime& now);
    static std::optional<double> earWidth(const ClosedInputs& inputs, NotchState::Closed kind,
                                          const std::optional<NotchToast>& toast,
                                          const Platform::TextMeasurer& measurer);
    /// The band's identity: a new key replaces the band with a transition, so successive
    /// steps of one level kind keep theirs.
    static QString bandKey(NotchState::Closed kind, const std::optional<NotchToast>& toast);

signals:
    void changed();
    void earsChanged();
    void nudged();

private:
    ClosedInputs inputs() const;
    void computeEars(const ClosedInputs& inputs);

    Platform::Clock& m_clock;
    const Platform::TextMeasurer& m_measurer;
    InputSource m_source;
    NotchState::Closed m_closed = NotchState::Closed::idle;
    std::optional<NotchToast> m_toast;
    bool m_timerRunning = false;
    std::optional<double> m_earOverride;
    Platform::TimerHandle m_toastWork;
    Platform::TimerHandle m_agentRecheck;
    Platform::TimerHandle m_refresh;
};
