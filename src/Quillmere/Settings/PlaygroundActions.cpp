/*
 * Runs the playground tab's buttons against the live parts of the program. Actions on those parts
 * call m_reach() for the current pointers and do nothing when the one they need is null, while
 * preferences, updates and the tab model are held by reference for the object's whole life. Work
 * the class does not do itself, such as commands, snapshots and opening a folder, leaves as
 * signals. Delayed steps go through m_clock and guard the objects they return to with QPointer.
 */
#include "Settings/PlaygroundActions.h"

#include "Base/NotchToast.h"
#include "Base/Prefs.h"
#include "Features/Agents/AgentStore.h"
#include "Features/Alerts/CaptureWatcher.h"
#include "Features/Calendar/CalendarStore.h"
#include "Features/Music/MusicController.h"
#include "Features/Search/QuickSearch.h"
#include "Features/Timers/TimerStore.h"
#include "Features/Windows/SnapTracker.h"
#include "Notch/NotchController.h"
#include "Notch/NotchManager.h"
#include "Notch/NotchState.h"
#include "Platform/Clock.h"
#include "Platform/Paths.h"
#include "Platform/QmlInstances.h"
#include "Platform/Updates.h"
#include "Settings/ControlCenterModel.h"
#include "Settings/PlaygroundTab.h"

#include <QPointer>

#include <cmath>

#ifndef QUILLMERE_SITE_HOST
#define QUILLMERE_SITE_HOST "quillmere.app"
#endif
#ifndef QUILLMERE_APP_VERSION
// Empty stands for an unknown version, which updatesCaption() shows as "?".
#define QUILLMERE_APP_VERSION ""
#endif

namespace {
constexpr double kLyricsDelay = 0.4;
constexpr double kOpenAndCloseDelay = 1.4;
constexpr double kOpenSnapshotsDelay = 8;
} // namespace

// The references must outlive this object, and `reach` must hold a function: calling an empty
// std::function throws.
PlaygroundActions::PlaygroundActions(Prefs& prefs, Platform::Clock& clock, Updates& updates, ControlCenterModel& model,
                                     std::function<Reach()> reach, QObject* parent)
    : QObject(parent), m_prefs(prefs), m_clock(clock), m_updates(updates), m_model(model), m_reach(std::move(reach))
{
    // Both settings share one signal. The setters below emit nothing themselves, so
    // updatesChanged() depends on Updates announcing the change.
    connect(&m_updates, &Updates::automaticallyChecksChanged, this, &PlaygroundActions::updatesChanged);
    connect(&m_updates, &Updates::automaticallyDownloadsChanged, this, &PlaygroundActions::updatesChanged);
}

PlaygroundActions* PlaygroundActions::create(QQmlEngine* engine, QJSEngine*)
{
    return Platform::QmlInstances::create<PlaygroundActions>(engine);
}

void PlaygroundActions::revertToNormal()
{
    const Reach r = m_reach();
    // All five are dereferenced on the next line, so one missing part means that nothing is
    // reverted, not even the preferences.
    if (r.music && r.agents && r.calendar && r.timers && r.notches)
        PlaygroundTab::revertToNormal({*r.music, *r.agents, *r.calendar, *r.timers, *r.notches, m_prefs});
}

// The first controller in the manager's list, which need not be the active one that openPage()
// uses; null without a manager or with an empty list.
NotchController* PlaygroundActions::firstNotch() const
{
    const Reach r = m_reach();
    if (!r.notches || r.notches->controllers().isEmpty())
        return nullptr;
    return r.notches->controllers().first();
}

void PlaygroundActions::openPage(const QString& page)
{
    // The name is checked first, so an unknown page leaves the notch as it is.
    const auto known = NotchPages::fromString(page);
    const Reach r = m_reach();
    if (!known || !r.notches)
        return;
    if (NotchController* active = r.notches->active())
        active->open(*known, true);
}

void PlaygroundActions::closeAll()
{
    const Reach r = m_reach();
    if (!r.notches)
        return;
    // Loops over a copy, so the iteration stays valid even if closing a notch alters the manager's
    // list.
    const QList<NotchController*> controllers = r.notches->controllers();
    for (NotchController* controller : controllers)
        controller->close();
}

void PlaygroundActions::showNotchArea()
{
    m_prefs.setShowNotchArea(true);
    const QList<NotchPage> pages = m_prefs.pages();
    // Opens the first page the user has, or music when the list is empty. openPage() takes names,
    // so the page is turned into its name here and back again there.
    openPage(NotchPages::toString(pages.isEmpty() ? NotchPage::music : pages.first()));
}

QString PlaygroundActions::cutoutCaption() const
{
    const Reach r = m_reach();
    // Without a manager the caption is still asked for, with nullopt in place of the notches.
    return r.notches ? PlaygroundTab::cutoutCaption(*r.notches) : PlaygroundTab::cutoutCaption(std::nullopt);
}

// Finds the sample toast by its exact name, letter case included, and hands it to the manager.
// True means that the name was known and a manager was there to take it, not that the toast was
// seen.
bool PlaygroundActions::flash(const QString& name)
{
    using Level = NotchToast::LevelKind;
    const Reach r = m_reach();
    // Built on the first call and reused, so the sample values, such as battery at 20 and charging
    // at 64, are the same each time.
    static const QList<std::pair<QString, NotchToast>> toasts{
        {QStringLiteral("unlocked"), NotchToast::unlocked()},
        {QStringLiteral("battery"), NotchToast::battery(20)},
        {QStringLiteral("charging"), NotchToast::charging(64)},
        {QStringLiteral("fullyCharged"), NotchToast::fullyCharged()},
        {QStringLiteral("lowPower"), NotchToast::lowPower(true)},
        {QStringLiteral("airpods"),
         NotchToast::bluetooth(QStringLiteral("AirPods Pro"), QStringLiteral("airpodspro"), true, 82)},
        {QStringLiteral("keyboard"),
         NotchToast::bluetooth(QStringLiteral("Magic Keyboard"), QStringLiteral("keyboard"), false, std::nullopt)},
        {QStringLiteral("online"), NotchToast::network(true, true)},
        {QStringLiteral("offline"), NotchToast::network(false, false)},
        {QStringLiteral("display"), NotchToast::display(QStringLiteral("Studio Display"), true)},
        {QStringLiteral("capsLock"), NotchToast::capsLock(true)},
        {QStringLiteral("silent"), NotchToast::silent(true)},
        {QStringLiteral("soundOn"), NotchToast::silent(false)},
        {QStringLiteral("volume"), NotchToast::level(Level::volume, 0.5, false)},
        {QStringLiteral("brightness"), NotchToast::level(Level::brightness, 0.3, false)},
    };
    if (!r.notches)
        return false;
    for (const auto& [known, toast] : toasts) {
        if (known == name) {
            r.notches->flash(toast);
            return true;
        }
    }
    return false;
}

void PlaygroundActions::captureDemo()
{
    if (CaptureWatcher* captures = m_reach().captures)
        captures->demo();
}

void PlaygroundActions::atLimit(const QString& kind)
{
    const auto known = NotchToast::levelKindFromString(kind);
    NotchManager* notches = m_reach().notches;
    // Both are needed: a name that is no level kind is ignored, as is a call without a manager.
    if (known && notches)
        notches->flashAtLimit(*known);
}

void PlaygroundActions::hapticsLimit()
{
    if (NotchManager* notches = m_reach().notches)
        notches->haptics().limit();
}

void PlaygroundActions::simulate(const QString& kind)
{
    if (AgentStore* agents = m_reach().agents)
        agents->simulate(kind);
}

void PlaygroundActions::demoMeeting(bool link)
{
    if (CalendarStore* calendar = m_reach().calendar)
        calendar->injectDemoMeeting(link);
}

void PlaygroundActions::tenSecondTimer()
{
    if (TimerStore* timers = m_reach().timers)
        timers->start(10, QStringLiteral("Playground"));
}

void PlaygroundActions::ringDemo()
{
    const Reach r = m_reach();
    if (r.timers)
        r.timers->ringDemo();
    // Done even without a timer store, so the timers page can open with no timer ringing.
    openPage(NotchPages::toString(NotchPage::timers));
}

void PlaygroundActions::timerUrl()
{
    // Takes the route of a command link instead of calling the timer store, so whatever receives
    // commandRequested() has to carry it out.
    emit commandRequested(QStringLiteral("quillmere://timer?minutes=2&label=Tea"));
}

// Shows the lyrics in stages: mock music is set up, the music page is opened, and after a delay
// the lyrics are unfolded with the opening spring. Without a music controller nothing happens, not
// even the page change.
void PlaygroundActions::lyricsDemo()
{
    const Reach r = m_reach();
    if (!r.music)
        return;
    // The kind comes first, so a mock switched on by the next line starts out as music.
    r.music->setMockKind(MediaKind::music);
    r.music->setMockEnabled(true);
    openPage(NotchPages::toString(NotchPage::music));
    // The manager may be gone when the delay ends; QPointer then reads as null. It is null from
    // the start if there is no manager.
    QPointer<NotchManager> notches = r.notches;
    m_clock.after(kLyricsDelay, this, [notches] {
        if (!notches)
            return;
        // Looked up now and not before the delay, because another notch may have become active
        // meanwhile.
        if (NotchController* active = notches->active())
            active->animate(SpringAnimator::Open, [active] { active->state().setLyricsOpen(true); });
    });
}

void PlaygroundActions::askByVoice()
{
    const Reach r = m_reach();
    // This part is a function, not a pointer, and may be empty; calling it then would throw.
    if (r.askByVoice)
        r.askByVoice();
}

void PlaygroundActions::showSearch()
{
    if (QuickSearch* search = m_reach().search)
        search->show();
}

void PlaygroundActions::tryQuery(const QString& text)
{
    if (QuickSearch* search = m_reach().search)
        search->tryQuery(text);
}

void PlaygroundActions::snapDemo()
{
    if (SnapTracker* snap = m_reach().snap)
        snap->demo();
}

void PlaygroundActions::snapshotAll()
{
    const QUrl folder = QUrl::fromLocalFile(Platform::Paths::outputDir() + QStringLiteral("/quillmere-shots"));
    emit snapshotRequested(folder);
    // Runs after a fixed delay, not on word that the snapshots are finished. The lambda keeps its
    // own copy of the folder, so both signals carry the same URL.
    m_clock.after(kOpenSnapshotsDelay, this, [this, folder] { emit openRequested(folder); });
}

void PlaygroundActions::selfTest()
{
    // The self test needs a live server to look at, so without one it is not started; the port
    // comes from the preferences.
    if (const AgentServer* server = m_reach().server)
        PlaygroundTab::selfTest(m_prefs.agentPort(), *server);
}

void PlaygroundActions::openNotch()
{
    // No page is named here, unlike in openPage(), so the choice is left to the controller.
    if (NotchController* notch = firstNotch())
        notch->open(std::nullopt, true);
}

void PlaygroundActions::openAndClose()
{
    NotchController* notch = firstNotch();
    if (!notch)
        return;
    notch->open(std::nullopt, true);
    // Remembers this very notch, so the delayed step closes the one that was opened even if
    // another is first by then, and does nothing if it was deleted.
    QPointer<NotchController> same = notch;
    m_clock.after(kOpenAndCloseDelay, this, [same] {
        if (same)
            same->close();
    });
}

// Writes fixed values, which do not follow defaults kept elsewhere. They agree with the labels
// below: bounce 0.5 reads "Default" and distance 110 reads "110 pt".
void PlaygroundActions::resetMotion()
{
    m_prefs.setSwipeDistance(110);
    m_prefs.setSwipeHold(0.22);
    m_prefs.setReverseSwipe(false);
    m_prefs.setMotionSpeed(1.0);
    m_prefs.setMotionBounce(0.5);
}

void PlaygroundActions::openFeedbackTab()
{
    // Only selects the tab; setTab() emits nothing if it is selected already.
    m_model.setTab(ControlCenterTab::feedback);
}

void PlaygroundActions::checkForUpdates()
{
    m_updates.checkForUpdates();
}

bool PlaygroundActions::automaticallyChecks() const
{
    return m_updates.automaticallyChecks();
}

void PlaygroundActions::setAutomaticallyChecks(bool on)
{
    m_updates.setAutomaticallyChecks(on);
}

bool PlaygroundActions::automaticallyDownloads() const
{
    return m_updates.automaticallyDownloads();
}

void PlaygroundActions::setAutomaticallyDownloads(bool on)
{
    m_updates.setAutomaticallyDownloads(on);
}

QString PlaygroundActions::updatesCaption() const
{
    const QString version = QStringLiteral(QUILLMERE_APP_VERSION);
    // With no version defined the text starts "Version ? · ", followed by what Updates says of the
    // last check.
    return QStringLiteral("Version ") + (version.isEmpty() ? QStringLiteral("?") : version) + QStringLiteral(" · ")
        + m_updates.lastChecked() + QStringLiteral(". Updates come from ") + QStringLiteral(QUILLMERE_SITE_HOST)
        + QStringLiteral(" and are verified with Quillmere's signing key before they install.");
}

QString PlaygroundActions::mockKind() const
{
    const MusicController* music = m_reach().music;
    // Reports music when there is no controller, so the caller still gets a valid kind name.
    return toString(music ? music->mockKind() : MediaKind::music);
}

void PlaygroundActions::setMockKind(const QString& kind)
{
    MusicController* music = m_reach().music;
    if (!music)
        return;
    for (MediaKind each : {MediaKind::music, MediaKind::video, MediaKind::movie}) {
        // Signals only for a real change: choosing the current kind again, or a name that matches
        // none of the three, does nothing.
        if (toString(each) == kind && music->mockKind() != each) {
            music->setMockKind(each);
            emit mockKindChanged();
        }
    }
}

QString PlaygroundActions::bounceName(double bounce)
{
    if (bounce < 0.05)
        return QStringLiteral("None");
    if (bounce < 0.4)
        return QStringLiteral("Subtle");
    if (bounce < 0.65)
        return QStringLiteral("Default");
    return QStringLiteral("Playful");
}

QString PlaygroundActions::swipeLabel(double distance)
{
    // Cuts the fraction off instead of rounding, so 110.9 reads "110 pt".
    return QString::number(static_cast<qint64>(std::trunc(distance))) + QStringLiteral(" pt");
}

QString PlaygroundActions::nowShowing(const QString& source, const QString& title, bool playing)
{
    // The source alone decides: a title without a source still reads "nothing", while a source
    // without a title keeps both separators.
    if (source.isEmpty())
        return QStringLiteral("Now showing: nothing");
    return QStringLiteral("Now showing: ") + source + QStringLiteral(" · ") + title + QStringLiteral(" · ")
        + (playing ? QStringLiteral("playing") : QStringLiteral("paused"));
}
