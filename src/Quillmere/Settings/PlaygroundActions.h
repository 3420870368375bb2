#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

class AgentServer;
class AgentStore;
class CalendarStore;
class CaptureWatcher;
class ControlCenterModel;
class MusicController;
class NotchController;
class NotchManager;
class Prefs;
class QuickSearch;
class SnapTracker;
class TimerStore;
class Updates;
class QQmlEngine;
class QJSEngine;

namespace Platform {
class Clock;
}

/// What the playground tab's Try buttons and tools do: every demo goes through the same
/// stores, toasts and notch operations that the real events use. The objects the launch
/// makes are read through `reach` at the moment of each press; a press whose object does not
/// exist yet does nothing. The Shell makes one; QML reaches it as the singleton
/// PlaygroundActions. GUI thread only.
class PlaygroundActions final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool automaticallyChecks READ automaticallyChecks WRITE setAutomaticallyChecks NOTIFY updatesChanged)
    Q_PROPERTY(
        bool automaticallyDownloads READ automaticallyDownloads WRITE setAutomaticallyDownloads NOTIFY updatesChanged)
    Q_PROPERTY(QString updatesCaption READ updatesCaption CONSTANT)
    Q_PROPERTY(QString mockKind READ mockKind WRITE setMockKind NOTIFY mockKindChanged)

public:
    /// The launch's objects, any of them missing until it has made them.
    struct Reach {
        MusicController* music = nullptr;
        TimerStore* timers = nullptr;
        CalendarStore* calendar = nullptr;
        AgentStore* agents = nullptr;
        NotchManager* notches = nullptr;
        QuickSearch* search = nullptr;
        SnapTracker* snap = nullptr;
        CaptureWatcher* captures = nullptr;
        const AgentServer* server = nullptr;
        /// Starts a spoken question.
        std::function<void()> askByVoice;
    };

    PlaygroundActions(Prefs& prefs, Platform::Clock& clock, Updates& updates, ControlCenterModel& model,
                      std::function<Reach()> reach, QObject* parent = nullptr);
    static PlaygroundActions* create(QQmlEngine* engine, QJSEngine*);

    /// Undoes every demo (see PlaygroundTab::revertToNormal).
    Q_INVOKABLE void revertToNormal();

    /// Opens the active notch on `page` (a page's raw name), sticky.
    Q_INVOKABLE void openPage(const QString& page);
    /// Closes every notch.
    Q_INVOKABLE void closeAll();
    /// Turns the notch-area outline on and opens the active notch on the first enabled page.
    Q_INVOKABLE void showNotchArea();
    /// The caption under the notch-area switch, for the notches shown now.
    Q_INVOKABLE QString cutoutCaption() const;

    /// Flashes the sample toast called `name` whatever the notice switches say: "unlocked",
    /// "battery", "charging", "fullyCharged", "lowPower", "airpods", "keyboard", "online",
    /// "offline", "display", "capsLock", "silent", "soundOn", "volume" (50 %), "brightness"
    /// (30 %). False for another name or without a notch manager.
    Q_INVOKABLE bool flash(const QString& name);
    /// The sample capture toast.
    Q_INVOKABLE void captureDemo();
    /// The full level with the limit bump and the shake; `kind` is "volume" or "brightness".
    Q_INVOKABLE void atLimit(const QString& kind);
    /// The limit bump alone (felt only while haptics are on).
    Q_INVOKABLE void hapticsLimit();

    /// Feeds one scripted kind to the agent store ("start", "progress", ...).
    Q_INVOKABLE void simulate(const QString& kind);
    Q_INVOKABLE void demoMeeting(bool link);
    /// A ten-second timer labelled "Playground".
    Q_INVOKABLE void tenSecondTimer();
    /// A made-up timer rings at once, and the active notch opens on the timers page.
    Q_INVOKABLE void ringDemo();
    /// The timer command a voice assistant would send: a two-minute timer labelled "Tea".
    Q_INVOKABLE void timerUrl();
    /// The demo track, then the lyrics panel of the music page.
    Q_INVOKABLE void lyricsDemo();

    Q_INVOKABLE void askByVoice();
    Q_INVOKABLE void showSearch();
    Q_INVOKABLE void tryQuery(const QString& text);
    Q_INVOKABLE void snapDemo();
    /// Photographs the closed notch and every page into the output folder's "quillmere-shots",
    /// then opens that folder.
    Q_INVOKABLE void snapshotAll();
    Q_INVOKABLE void selfTest();

    /// The first notch opens sticky on its current page.
    Q_INVOKABLE void openNotch();
    /// The same, and 1.4 s later that notch closes again.
    Q_INVOKABLE void openAndClose();
    /// The swipe and motion tuning back at their defaults.
    Q_INVOKABLE void resetMotion();

    Q_INVOKABLE void openFeedbackTab();
    Q_INVOKABLE void checkForUpdates();

    bool automaticallyChecks() const;
    void setAutomaticallyChecks(bool on);
    bool automaticallyDownloads() const;
    void setAutomaticallyDownloads(bool on);
    QString updatesCaption() const;
    QString mockKind() const;
    void setMockKind(const QString& kind);

    /// "None", "Subtle", "Default" or "Playful" for a bounciness.
    Q_INVOKABLE static QString bounceName(double bounce);
    /// The swipe distance in whole points (truncated), then " pt".
    Q_INVOKABLE static QString swipeLabel(double distance);
    /// "Now showing: " and the source, title and state, or "nothing" without a source.
    Q_INVOKABLE static QString nowShowing(const QString& source, const QString& title, bool playing);

signals:
    void updatesChanged();
    void mockKindChanged();
    /// The snapshot tool is asked to photograph every page into `folder`.
    void snapshotRequested(const QUrl& folder);
    /// A command URL of this program to run as if it had come from outside.
    void commandRequested(const QString& url);
    /// A folder or file for the desktop to open.
    void openRequested(const QUrl& url);

private:
    NotchController* firstNotch() const;

    Prefs& m_prefs;
    Platform::Clock& m_clock;
    Updates& m_updates;
    ControlCenterModel& m_model;
    std::function<Reach()> m_reach;
};
