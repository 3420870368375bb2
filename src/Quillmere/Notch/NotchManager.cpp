/*
 * Turns pointer input, preference changes and feature-store signals into calls on the current set
 * of notch controllers. start() builds that set, then wires the sources; store signals trigger
 * m_activity, which draws its inputs from readInputs() and reports back by signals, and the apply
 * methods copy the result into the notches' states. Pointer events come from both the session
 * monitor and the panels' event filter and meet in pointerMoved() and leftMouseUp(). rebuild()
 * swaps the whole set with a short overlap: replaced controllers live on until a timer deletes
 * them, but they have left m_controllers, so loops over that list reach just the new ones.
 */
#include "Notch/NotchManager.h"

#include "Base/Prefs.h"
#include "Features/Agents/AgentPhase.h"
#include "Features/Agents/AgentStore.h"
#include "Features/Calendar/CalendarStore.h"
#include "Features/Music/MusicController.h"
#include "Features/Search/QuickSearch.h"
#include "Features/Timers/TimerStore.h"
#include "Notch/NotchPanel.h"
#include "Platform/DragPasteboard.h"
#include "Platform/EventMonitor.h"
#include "Platform/Log.h"
#include "Platform/Screens.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>

#include <algorithm>

// Connects m_activity and search only. Screens, preferences, stores and the monitor wait for
// start(), so constructing a manager shows no panel.
NotchManager::NotchManager(const Collaborators& collaborators, QObject* parent)
    : QObject(parent), m_parts(collaborators),
      m_haptics(collaborators.haptics, collaborators.prefs, collaborators.clock), m_context{collaborators.clock,
                                                                                            collaborators.prefs,
                                                                                            collaborators.screens,
                                                                                            m_haptics,
                                                                                            collaborators.search,
                                                                                            collaborators.engine},
      m_activity(collaborators.clock, collaborators.measurer),
      m_screenDebounce(collaborators.clock, this, kScreenDebounce, [this] { rebuild(); }),
      m_prefsDebounce(collaborators.clock, this, kPrefsDebounce, [this] { updateActivity(); }),
      m_dragCounter(&Platform::DragPasteboard::changeCount)
{
    // The inputs are pulled through this function, so the signals that trigger a recompute need to
    // carry no data.
    m_activity.setInputSource([this] { return readInputs(); });
    connect(&m_activity, &ClosedActivity::changed, this, &NotchManager::applyActivity);
    connect(&m_activity, &ClosedActivity::earsChanged, this, &NotchManager::applyEars);
    connect(&m_activity, &ClosedActivity::nudged, this, &NotchManager::applyNudge);
    // Search closes the notch that shows it.
    connect(&collaborators.search, &QuickSearch::closeRequested, this, [this](QObject* host) {
        // The host is matched by address against each notch's state object; a host that belongs to
        // no current notch changes nothing.
        for (NotchController* c : std::as_const(m_controllers))
            if (&c->state() == host) {
                c->close();
                return;
            }
    });
}

// The controllers have no QObject parent, so the list owns them. They must go in the destructor
// body: members are destroyed after it, and each controller's context holds a reference to
// m_haptics.
NotchManager::~NotchManager()
{
    qDeleteAll(m_controllers);
}

bool NotchManager::anyOpen() const
{
    return std::ranges::any_of(m_controllers, [](const NotchController* c) { return c->state().isOpen(); });
}

// A second call returns at once, since it would double every connection. The notches are built
// first, so that the handlers connected below already find them in m_controllers.
void NotchManager::start()
{
    if (m_started)
        return;
    m_started = true;
    rebuild();

    // Screen changes go through the debouncer, because plugging in or rearranging displays tends
    // to announce several changes in a row.
    connect(&m_parts.screens, &Platform::Screens::changed, this, [this] { m_screenDebounce.start(); });

    const Prefs& prefs = m_parts.prefs;
    connect(&prefs, &Prefs::forcedStyleChanged, this, &NotchManager::scheduleRebuild);
    connect(&prefs, &Prefs::showOnAllDisplaysChanged, this, &NotchManager::scheduleRebuild);
    connect(&prefs, &Prefs::notchHiddenChanged, this, &NotchManager::scheduleRebuild);

    connect(&m_parts.timers, &TimerStore::nowChanged, this, &NotchManager::updateEars);
    connect(&m_parts.music, &MusicController::isPlayingChanged, this, &NotchManager::updateActivity);
    connect(&m_parts.timers, &TimerStore::timersChanged, this, &NotchManager::updateActivity);
    connect(&m_parts.timers, &TimerStore::ringingChanged, this, &NotchManager::updateActivity);
    connect(&m_parts.calendar, &CalendarStore::itemsChanged, this, &NotchManager::updateActivity);
    connect(&m_parts.calendar, &CalendarStore::dismissedChanged, this, &NotchManager::updateActivity);
    connect(&m_parts.agents, &AgentStore::pendingChanged, this, &NotchManager::updateActivity);
    connect(&m_parts.agents, &AgentStore::sessionsChanged, this, &NotchManager::updateActivity);
    // The media kind bypasses m_activity and goes straight into each state. rebuild() sets the
    // same value on new controllers, which would otherwise wait for the next change of kind.
    connect(&m_parts.music, &MusicController::kindChanged, this, [this] {
        const QString kind = toString(m_parts.music.kind());
        for (NotchController* c : std::as_const(m_controllers))
            c->animate(SpringAnimator::Hover, [&] { c->state().setMediaKind(kind); });
    });

    // Any preference: every notify signal of Prefs feeds one debounced recompute.
    const QMetaMethod relay = QMetaMethod::fromSignal(&NotchManager::preferencesChanged);
    // Starting at propertyOffset() skips properties inherited from the base classes. The loop
    // finds signals by reflection, so a new preference is covered as soon as its property has a
    // NOTIFY signal; one without it triggers no recompute. The three display preferences are
    // matched here too, in addition to their own rebuild connections.
    const QMetaObject* meta = prefs.metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.hasNotifySignal())
            connect(&prefs, property.notifySignal(), this, relay);
    }
    connect(this, &NotchManager::preferencesChanged, this, [this] { m_prefsDebounce.start(); });

    m_activity.start();
    installMonitors();
}

void NotchManager::installMonitors()
{
    Platform::EventMonitor& monitor = m_parts.monitor;
    connect(&monitor, &Platform::EventMonitor::pointerMoved, this,
            [this](QPoint p, bool dragging) { pointerMoved(QPointF(p), dragging); });
    connect(&monitor, &Platform::EventMonitor::leftMouseDown, this, &NotchManager::leftMouseDown);
    connect(&monitor, &Platform::EventMonitor::leftMouseUp, this, &NotchManager::leftMouseUp);
    // A monitor that fails to start is not fatal: the panels still deliver their own pointer
    // events through eventFilter(), so an open notch keeps working.
    if (!monitor.start()) {
        Log::info(QStringLiteral("Cannot watch the pointer outside the notch because the session has no X11 input: "
                                 "opening on hover, closing when the pointer leaves and file drags onto a closed "
                                 "notch need X11; menu, URL commands and the open notch still work"));
    }
}

void NotchManager::scheduleRebuild()
{
    // A preference announces its change before every listener has seen it: rebuild on the
    // next turn, once.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    // The flag is tested again when the timer fires, because a direct rebuild(), such as one from
    // the screen debouncer, may have run in between and cleared it. The late timer then does
    // nothing instead of replacing the notches twice.
    m_parts.clock.after(0, this, [this] {
        if (m_rebuildPending)
            rebuild();
    });
}

// Runs in a fixed order: start hiding the old notches, choose screens, create controllers, fill in
// their activity, and only then schedule their appearance. With the delays as set, new notches
// start to appear at 0.18 s and old ones are deleted at 0.22 s, so the two overlap for 0.04 s.
// Without old notches there is nothing to wait for and the new ones appear after 0.05 s.
void NotchManager::rebuild()
{
    m_rebuildPending = false;
    const QList<NotchController*> old = m_controllers;
    for (NotchController* c : old)
        c->animate(SpringAnimator::Collapse, [&] { c->state().setAppeared(false); });
    // The timer holds guarded pointers, which turn null if a controller is deleted before it
    // fires.
    QList<QPointer<NotchController>> retiring;
    for (NotchController* c : old)
        retiring.append(c);
    const auto retire = [retiring] {
        for (const auto& c : retiring) {
            if (c) {
                c->panel().close();
                delete c.data();
            }
        }
    };
    if (old.isEmpty())
        retire();
    else
        m_parts.clock.after(kRetireDelay, this, retire);

    const Prefs& prefs = m_parts.prefs;
    const QList<Platform::ScreenInfo> screens = m_parts.screens.screens();
    QList<Platform::ScreenInfo> chosen;
    // With notchHidden set, `chosen` stays empty: the old notches retire, none replace them, and
    // active() returns null.
    if (!prefs.notchHidden()) {
        if (prefs.showOnAllDisplays())
            chosen = screens;
        else if (!screens.isEmpty())
            chosen.append(screens.first());
    }

    m_controllers.clear();
    for (const Platform::ScreenInfo& screen : chosen) {
        auto* c = new NotchController(screen, prefs.forcedStyle(), screens, m_context);
        c->state().setMediaKind(toString(m_parts.music.kind()));
        // Lets eventFilter() see this panel's mouse and wheel events.
        c->panel().installEventFilter(this);
        connect(c, &NotchController::settingsRequested, this, &NotchManager::settingsRequested);
        connect(c, &NotchController::activePageRequested, this, &NotchManager::openActive);
        connect(c, &NotchController::filesDropped, this, &NotchManager::filesDropped);
        m_controllers.append(c);
        emit panelCreated(&c->panel());
    }

    // Must follow the filling of m_controllers, because readInputs() reports their number. The new
    // notches have not appeared yet, so applyActivity() writes their state without a spring.
    updateActivity();

    QList<QPointer<NotchController>> fresh;
    for (NotchController* c : std::as_const(m_controllers))
        fresh.append(c);
    m_parts.clock.after(old.isEmpty() ? kFirstAppearDelay : kAppearDelay, this, [fresh] {
        for (const auto& c : fresh) {
            if (c)
                c->animate(SpringAnimator::Open, [&] { c->state().setAppeared(true); });
        }
    });

    QStringList styles;
    for (NotchController* c : std::as_const(m_controllers))
        styles.append(NotchState::toString(c->state().style()));
    Log::info(
        QStringLiteral("Notch on %1 display(s): %2").arg(m_controllers.size()).arg(styles.join(QStringLiteral(", "))));

    // Serves a request that openActive() held back. It is cleared before the call so it opens one
    // notch once; if no notch was built, the request is dropped.
    if (m_pendingOpen) {
        const auto [page, sticky] = *m_pendingOpen;
        m_pendingOpen.reset();
        if (NotchController* a = active())
            a->open(page, sticky);
    }
}

NotchController* NotchManager::controller(QPointF p) const
{
    for (NotchController* c : m_controllers) {
        if (QRectF(c->screen().frame).contains(p))
            return c;
    }
    return nullptr;
}

// The fallback matters when only one display has a notch: with the pointer on another screen,
// commands still reach the first notch.
NotchController* NotchManager::active() const
{
    if (NotchController* c = controller(QPointF(m_parts.screens.pointer())))
        return c;
    return m_controllers.isEmpty() ? nullptr : m_controllers.first();
}

void NotchManager::openActive(NotchPage page, bool sticky)
{
    // A single request is kept, so a later one replaces an earlier one that is still waiting.
    if (m_rebuildPending) {
        // The notches shown now are about to be replaced; open the one that replaces them.
        m_pendingOpen = {page, sticky};
        return;
    }
    if (NotchController* a = active())
        a->open(page, sticky);
}

// Closes only a notch that is both open and searching. One open on another page switches to search
// instead.
void NotchManager::toggleSearch()
{
    NotchController* a = active();
    if (!a)
        m_parts.search.showFloating();
    else if (a->state().searching() && a->state().isOpen())
        a->close();
    else
        a->openSearch();
}

// A drag and drop is recognised by its counter having moved since the last press. If the press
// read 7 and a drag raises it to 8, moves with the button held go to fileDragMoved(); a plain drag
// leaves it at 7 and goes to mouseMoved(). Once recognised, m_fileDragActive keeps the choice
// until release.
void NotchManager::pointerMoved(QPointF p, bool leftDragging)
{
    if (leftDragging && (m_dragCounter() != m_dragChangeCount || m_fileDragActive)) {
        m_fileDragActive = true;
        for (NotchController* c : std::as_const(m_controllers)) {
            if (QRectF(c->screen().frame).contains(p))
                c->fileDragMoved(p);
        }
        return;
    }
    // Each notch gets the position, even for a pointer on another screen, so that it can notice
    // the pointer has left it.
    for (NotchController* c : std::as_const(m_controllers))
        c->mouseMoved(p);
}

void NotchManager::leftMouseDown()
{
    // The baseline for pointerMoved(); it must be read at the press, before a drag can change the
    // counter.
    m_dragChangeCount = m_dragCounter();
    const QPointF p(m_parts.screens.pointer());
    for (NotchController* c : std::as_const(m_controllers))
        c->pointerPressed(p);
}

// One release can arrive twice, from the monitor and from a panel. The first call clears
// m_fileDragActive, so the second returns early and schedules nothing.
void NotchManager::leftMouseUp()
{
    if (!m_fileDragActive)
        return;
    m_fileDragActive = false;
    QPointer<NotchManager> self(this);
    m_parts.clock.after(kDragEndDelay, this, [this] {
        // The pointer is read when the delay ends, not at release, so a notch the pointer has
        // reached by then stays open.
        const QPointF p(m_parts.screens.pointer());
        for (NotchController* c : std::as_const(m_controllers)) {
            if (!c->state().fileDragNearby())
                continue;
            c->state().setFileDragNearby(false);
            if (!c->shapeScreenRect().contains(p))
                c->close();
        }
    });
}

bool NotchManager::eventFilter(QObject* watched, QEvent* event)
{
    // Events of the panels themselves: followed and passed on unchanged.
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto* e = static_cast<QMouseEvent*>(event);
        pointerMoved(e->globalPosition(), e->buttons() & Qt::LeftButton);
        break;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            leftMouseUp();
        break;
    // The wheel goes only to the notch whose panel received it. A retiring panel is still filtered
    // but matches no current controller, so its scrolling is ignored.
    case QEvent::Wheel:
        for (NotchController* c : std::as_const(m_controllers)) {
            if (&c->panel() == watched) {
                c->handleScroll(ScrollInput::from(*static_cast<QWheelEvent*>(event)));
                break;
            }
        }
        break;
    default:
        break;
    }
    return false;
}

ClosedInputs NotchManager::readInputs() const
{
    ClosedInputs in;
    const TimerStore& timers = m_parts.timers;
    in.timerRinging = timers.ringing().has_value();
    for (const NotchTimer& t : timers.timers())
        in.timers.append(BandTimer{t.endDate, t.pausedRemaining});
    in.timerNow = timers.now();
    const AgentStore& agents = m_parts.agents;
    in.approvalsPending = !agents.pending().isEmpty();
    // One working or waiting session is enough for agentBusy, while each done session adds its
    // time. Sessions working, done, done give true and two times; other statuses add nothing.
    for (const AgentSession& session : agents.sessions()) {
        if (session.status == AgentSession::Status::working || session.status == AgentSession::Status::waiting)
            in.agentBusy = true;
        else if (session.status == AgentSession::Status::done)
            in.finishedAt.append(session.updatedAt);
    }
    in.agentPhaseWord = AgentPhases::label(agents.glancePhase());
    in.eventUpcoming = m_parts.calendar.upcomingValue().isValid();
    in.musicPlaying = m_parts.music.isPlaying();
    in.readPreferences(m_parts.prefs);
    in.notchCount = int(m_controllers.size());
    return in;
}

void NotchManager::applyActivity()
{
    const NotchState::Closed kind = m_activity.closed();
    const std::optional<NotchToast>& toast = m_activity.toast();
    const bool running = m_activity.timerRunning();
    // Read with every decision, so the event band follows the calendar and counts down.
    const QVariant upcoming = m_parts.calendar.upcomingValue();
    const QDateTime now = m_parts.clock.now();
    for (NotchController* c : std::as_const(m_controllers)) {
        NotchState& s = c->state();
        s.setUpcoming(upcoming);
        s.setBandTime(now);
        // A notch not yet shown takes the values directly, so it appears in its final shape
        // instead of springing into it.
        if (!s.appeared()) {
            s.setToast(toast);
            s.setClosed(kind);
            s.setTimerRunning(running);
            continue;
        }
        // Comparing first keeps an unchanged value from starting a spring and replacing the motion
        // of a change in progress.
        if (s.toast() != toast)
            s.setToast(toast);
        if (s.closed() != kind)
            c->animate(SpringAnimator::Hover, [&] { s.setClosed(kind); });
        if (s.timerRunning() != running)
            c->animate(SpringAnimator::Page, [&] { s.setTimerRunning(running); });
    }
    // Needed for notches just built: the override may not have changed, so earsChanged alone might
    // not bring it to them.
    applyEars();
}

void NotchManager::applyEars()
{
    const std::optional<double> ear = m_activity.earOverride();
    for (NotchController* c : std::as_const(m_controllers)) {
        if (c->state().earOverride() != ear)
            c->animate(SpringAnimator::Hover, [&] { c->state().setEarOverride(ear); });
    }
}

// Shows the level at 1.0 whatever the key did, then adds the same haptic and shake as
// bumpAtLimit().
void NotchManager::flashAtLimit(NotchToast::LevelKind kind)
{
    flash(NotchToast::level(kind, 1.0, false));
    m_haptics.limit();
    nudge();
}

void NotchManager::applyNudge()
{
    // The root view shakes linearly over ClosedActivity::kNudgeDuration on each step.
    for (NotchController* c : std::as_const(m_controllers))
        c->state().setNudge(c->state().nudge() + 1);
}
