#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

class AgentServer;
class AgentStore;
class CalendarStore;
class MusicController;
class NotchManager;
class Prefs;
class TimerStore;

/// The playground's operations that stand apart from its layout: undoing every demo, the
/// self-test of the hook server and the caption of the cut-out. They keep no state; the
/// feature demos call revertToNormal() without any window. GUI thread only.
class PlaygroundTab {
public:
    /// The stores that demos may have touched.
    struct Stores {
        MusicController& music;
        AgentStore& agents;
        CalendarStore& calendar;
        TimerStore& timers;
        NotchManager& notches;
        Prefs& prefs;
    };

    /// Labels of the timers that the playground and the demos start; only these are cancelled.
    static const QStringList& demoTimerLabels();

    /// Leaves every store at rest: no demo track, no lyrics panel, no simulated agents, no demo
    /// meeting, no demo timer, no toast, every notch closed, the automatic style and a shown
    /// notch. Preferences are written only when they differ, so notches are not rebuilt for
    /// nothing. Logs "Playground: reverted to normal".
    static void revertToNormal(const Stores& stores);

    /// Sends one real permission request for the session "selftest" to our hook server on
    /// `port` and logs the reply ("Self-test reply <status>: <text>") when it comes, up to
    /// 600 s later. The token goes out only when `server` itself listens on that port;
    /// otherwise nothing is sent and the line says so with status -1.
    static void selfTest(int port, const AgentServer& server);
    /// The request's body: compact JSON, members in a fixed order.
    static QByteArray selfTestBody();

    /// The line under the notch-area switch for the first notch-style screen's cut-out size,
    /// or for none.
    static QString cutoutCaption(std::optional<QSizeF> cutout);
    /// The same for the notches that `notches` shows now.
    static QString cutoutCaption(const NotchManager& notches);
};
