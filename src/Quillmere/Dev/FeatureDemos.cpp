/*
 * Plays scripted feature clips by queuing timed actions on the notch and its stores. A call to
 * run() looks the clip up by name in the table all() builds, resets the application, then gives
 * the clock one entry per step and a last one that cleans up. The table's closures share ownership
 * of one copied Stage, so the copy lives as long as a step still needs it. Building the table only
 * captures that pointer, which lets list() build it without a stage.
 */
#include "Dev/FeatureDemos.h"

#include "Base/NotchToast.h"
#include "Base/Prefs.h"
#include "Dev/DevOutput.h"
#include "Features/Agents/AgentStore.h"
#include "Features/Calendar/CalendarStore.h"
#include "Features/Files/FileShelf.h"
#include "Features/Music/MusicController.h"
#include "Features/Search/QuickSearch.h"
#include "Features/Timers/TimerStore.h"
#include "Notch/NotchController.h"
#include "Notch/NotchManager.h"
#include "Notch/NotchState.h"
#include "Platform/AtomicFile.h"
#include "Platform/Clock.h"
#include "Platform/Log.h"
#include "Platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QUuid>

namespace {

using StagePtr = std::shared_ptr<const FeatureDemos::Stage>;
using Level = NotchToast::LevelKind;

QString lengthText(double seconds)
{
    // Fifteen significant digits hide the binary rounding of sums such as 0.6 + 3.0, which prints
    // as 3.6. A whole number comes out without a point, so 8 gets the suffix and becomes 8.0,
    // while 11.5 stays as it is.
    QString text = QString::number(seconds, 'g', 15);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

// Null when the manager has no controller. The helpers below test for that, so their step does
// nothing and the rest of the clip still runs.
NotchController* firstNotch(const FeatureDemos::Stage& stage)
{
    const QList<NotchController*>& controllers = stage.notches.controllers();
    return controllers.isEmpty() ? nullptr : controllers.first();
}

void open(const FeatureDemos::Stage& stage, NotchPage page)
{
    if (NotchController* notch = firstNotch(stage))
        notch->open(page, true);
}

void closeAll(const FeatureDemos::Stage& stage)
{
    // Every notch is closed because the timer-alarm clip opens the active one, which need not be
    // the first. The list is copied so that the loop keeps its own even if closing a notch changes
    // the manager's.
    const QList<NotchController*> controllers = stage.notches.controllers();
    for (NotchController* controller : controllers)
        controller->close();
}

// Asks only for a change of page, so the notch has to be open already; the pages clip opens it
// once and then moves on with this.
void setPage(const FeatureDemos::Stage& stage, NotchPage page)
{
    if (NotchController* notch = firstNotch(stage))
        notch->setPage(page);
}

void setLyricsOpen(const FeatureDemos::Stage& stage, bool open)
{
    // The lyrics flag belongs to the notch's state, not to the music store, so the lyrics clip
    // clears it again before it closes the notch.
    if (NotchController* notch = firstNotch(stage))
        notch->state().setLyricsOpen(open);
}

void mock(const FeatureDemos::Stage& stage, MediaKind kind)
{
    // The kind goes in first, so that switching the mock on finds the chosen kind already set.
    stage.music.setMockKind(kind);
    stage.music.setMockEnabled(true);
}

void level(const FeatureDemos::Stage& stage, Level kind, double value)
{
    stage.notches.flash(NotchToast::level(kind, value, false));
}

void call(const std::function<void()>& hook)
{
    // Calling an empty std::function throws, so a hook the stage leaves unset is skipped.
    if (hook)
        hook();
}

} // namespace

// Each closure holds the shared pointer by value, which keeps the stage alive until the clock
// drops the step. Nothing here may use the stage while the table is being built, only inside a
// step: list() passes null.
QList<FeatureDemos::Demo> FeatureDemos::all(const StagePtr& s)
{
    using P = NotchPage;
    // Makes a clip with a single step. The toast shows at 0.6 s and `hold` is added to that for
    // the length, so a hold of 3.0 gives a clip of 3.6 s.
    const auto toast = [s](const QString& name, const NotchToast& toast, double hold) {
        constexpr double kAt = 0.6;
        return Demo{name, {{kAt, [s, toast] { s->notches.flash(toast); }}}, kAt + hold};
    };
    const auto tryQuery = [s](const QString& query) { return [s, query] { s->search.tryQuery(query); }; };
    const auto dismiss = [s] { s->search.dismiss(); };
    const auto close = [s] { closeAll(*s); };
    // The two helpers take the page now and return the step that uses it later, so the table can
    // name pages without writing a closure each time.
    const auto openOn = [s](NotchPage page) { return [s, page] { open(*s, page); }; };
    const auto pageTo = [s](NotchPage page) { return [s, page] { setPage(*s, page); }; };

    // Timers the alarm clip's restart makes; only those go at its end, never the user's own.
    auto restarted = std::make_shared<QSet<QUuid>>();
    // The ids are gathered afresh on each call, so two calls around a change show which timers it
    // added.
    const auto timerIds = [s] {
        QSet<QUuid> ids;
        for (const NotchTimer& timer : s->timers.timers())
            ids.insert(timer.id);
        return ids;
    };

    // An entry is a name, its steps and its length. Step times are seconds from the start of the
    // clip, not gaps between steps, and the length must lie beyond the last step because the
    // clean-up runs then: music acts at 0.3, 2.8 and 6.5 and is cleaned up at 8.0.
    return {
        {QStringLiteral("music"),
         {{0.3, [s] { mock(*s, MediaKind::music); }}, {2.8, openOn(P::music)}, {6.5, close}},
         8.0},
        {QStringLiteral("lyrics"),
         {{0.3,
           [s] {
               mock(*s, MediaKind::music);
               open(*s, P::music);
           }},
          {1.8, [s] { setLyricsOpen(*s, true); }},
          {7.5, [s] { setLyricsOpen(*s, false); }},
          {8.6, close}},
         10.0},
        {QStringLiteral("video"),
         {{0.3, [s] { mock(*s, MediaKind::video); }}, {2.6, openOn(P::music)}, {6.2, close}},
         7.5},
        {QStringLiteral("movie"),
         {{0.3, [s] { mock(*s, MediaKind::movie); }}, {2.6, openOn(P::music)}, {6.2, close}},
         7.5},
        {QStringLiteral("timer"),
         {{0.4, [s] { s->timers.start(1500, QStringLiteral("Playground")); }}, {3.2, openOn(P::timers)}, {7.0, close}},
         8.5},
        {QStringLiteral("timer-alarm"),
         {{0.4,
           [s] {
               s->timers.ringDemo();
               // The alarm opens on the active notch instead of the first one, and only rings when
               // no notch is active.
               if (NotchController* active = s->notches.active())
                   active->open(P::timers, true);
           }},
          {4.6,
           [s, restarted, timerIds] {
               // The new timers are found by difference: with A and B before the restart and A, B
               // and C after it, the set holds only C. It is shared with the step at 6.8 s, which
               // has to recognise them.
               const QSet<QUuid> before = timerIds();
               s->timers.restart();
               *restarted = timerIds() - before;
           }},
          {6.4, close},
          {6.8,
           [s, restarted] {
               // A copy of the list, since cancelling a timer in the loop may change the store's
               // own.
               const QList<NotchTimer> timers = s->timers.timers();
               for (const NotchTimer& timer : timers) {
                   // A timer must pass both tests to be cancelled: its id came up during the
                   // restart, and it carries the label "Timer". One the user started with that
                   // same label before the restart fails the first test.
                   if (restarted->contains(timer.id) && timer.label == QLatin1String("Timer"))
                       s->timers.cancel(timer);
               }
           }}},
         8.0},
        {QStringLiteral("calendar"),
         {{0.3, [s] { s->calendar.showDemoDay(); }}, {2.6, openOn(P::calendar)}, {6.6, close}},
         8.0},
        {QStringLiteral("meeting"), {{0.4, [s] { s->calendar.injectDemoMeeting(true); }}}, 5.0},
        {QStringLiteral("agents"),
         {{0.4,
           [s] {
               // The session is started before any progress is reported for it, both within one
               // step, so the page opened at 3.0 s has something to show.
               s->agents.simulate(QStringLiteral("start"));
               s->agents.simulate(QStringLiteral("progress"));
           }},
          {3.0, openOn(P::agents)},
          {6.6, close},
          {7.6, [s] { s->agents.simulate(QStringLiteral("notify")); }},
          {10.6, [s] { s->agents.simulate(QStringLiteral("stop")); }}},
         14.0},
        {QStringLiteral("agent-approval"),
         {{0.4,
           [s] {
               s->agents.simulate(QStringLiteral("start"));
               s->agents.simulate(QStringLiteral("permission"));
           }}},
         6.0},
        // The sample files are shown in place of the drawer and never stored, so the user's own
        // entries (even one of the same file) are there again afterwards.
        {QStringLiteral("files"),
         {{0.3, [s] { s->shelf.showDemo(s->demoFiles ? s->demoFiles() : QList<QUrl>()); }},
          {0.8, openOn(P::files)},
          {5.0, close},
          {5.8, [s] { s->shelf.endDemo(); }}},
         6.5},
        {QStringLiteral("windows"), {{0.4, [s] { call(s->snapDemo); }}}, 4.0},
        {QStringLiteral("system"), {{0.4, openOn(P::stats)}, {5.4, close}}, 6.5},
        {QStringLiteral("pages"),
         {{0.3,
           [s] {
               // The music and calendar pages get their demo content before the notch opens. The
               // page then changes every 1.5 s from 1.9 to 7.9, and run() ends the demo day in its
               // clean-up.
               mock(*s, MediaKind::music);
               s->calendar.showDemoDay();
               open(*s, P::music);
           }},
          {1.9, pageTo(P::timers)},
          {3.4, pageTo(P::calendar)},
          {4.9, pageTo(P::agents)},
          {6.4, pageTo(P::windows)},
          {7.9, pageTo(P::stats)},
          {10.0, close}},
         11.5},
        {QStringLiteral("search-answer"),
         {{0.3, tryQuery(QStringLiteral("largest mountain in africa"))}, {7.5, dismiss}},
         9.0},
        {QStringLiteral("search-maths"), {{0.3, tryQuery(QStringLiteral("15% of 240"))}, {4.5, dismiss}}, 5.5},
        {QStringLiteral("search-convert"), {{0.3, tryQuery(QStringLiteral("50 usd to ngn"))}, {5.0, dismiss}}, 6.0},
        {QStringLiteral("search-translate"),
         {{0.3, tryQuery(QStringLiteral("potato in spanish"))}, {5.5, dismiss}},
         6.5},
        toast(QStringLiteral("unlocked"), NotchToast::unlocked(), 3.0),
        toast(QStringLiteral("low-battery"), NotchToast::battery(20), 3.0),
        toast(QStringLiteral("charging"), NotchToast::charging(64), 3.0),
        toast(QStringLiteral("fully-charged"), NotchToast::fullyCharged(), 3.0),
        toast(QStringLiteral("low-power"), NotchToast::lowPower(true), 3.0),
        toast(QStringLiteral("airpods"),
              NotchToast::bluetooth(QStringLiteral("AirPods Pro"), QStringLiteral("airpodspro"), true, 82), 3.0),
        toast(QStringLiteral("bluetooth-disconnected"),
              NotchToast::bluetooth(QStringLiteral("Magic Keyboard"), QStringLiteral("keyboard"), false, std::nullopt),
              3.0),
        toast(QStringLiteral("online"), NotchToast::network(true, true), 3.0),
        toast(QStringLiteral("offline"), NotchToast::network(false, false), 3.0),
        toast(QStringLiteral("display"), NotchToast::display(QStringLiteral("Studio Display"), true), 3.0),
        toast(QStringLiteral("caps-lock"), NotchToast::capsLock(true), 3.0),
        toast(QStringLiteral("silent"), NotchToast::silent(true), 3.0),
        toast(QStringLiteral("sound-on"), NotchToast::silent(false), 3.0),
        {QStringLiteral("screenshot"), {{0.6, [s] { call(s->captureDemo); }}}, 4.5},
        {QStringLiteral("volume"),
         {{0.4, [s] { level(*s, Level::volume, 0.30); }},
          {0.8, [s] { level(*s, Level::volume, 0.42); }},
          {1.2, [s] { level(*s, Level::volume, 0.54); }},
          {1.6, [s] { level(*s, Level::volume, 0.66); }},
          {2.0, [s] { level(*s, Level::volume, 0.78); }}},
         4.5},
        {QStringLiteral("volume-max"),
         {{0.4, [s] { level(*s, Level::volume, 0.9); }},
          {0.9, [s] { level(*s, Level::volume, 1.0); }},
          {1.5, [s] { s->notches.flashAtLimit(Level::volume); }}},
         4.5},
        {QStringLiteral("brightness"),
         {{0.4, [s] { level(*s, Level::brightness, 0.35); }},
          {0.8, [s] { level(*s, Level::brightness, 0.50); }},
          {1.2, [s] { level(*s, Level::brightness, 0.65); }},
          {1.6, [s] { level(*s, Level::brightness, 0.80); }}},
         4.0},
        // The panel style is saved at once, so a clip cut short leaves it on.
        {QStringLiteral("volume-panel"),
         {{0.2, [s] { s->prefs.setHudStyle(QStringLiteral("panel")); }},
          {0.6, [s] { level(*s, Level::volume, 0.45); }},
          {1.1, [s] { level(*s, Level::volume, 0.6); }},
          {1.6, [s] { level(*s, Level::volume, 0.75); }},
          {4.2, [s] { s->prefs.setHudStyle(QStringLiteral("compact")); }}},
         4.6},
    };
}

QString FeatureDemos::list()
{
    // The names and lengths need no stage; the steps are never run.
    QString text;
    // The lines follow the table's order, so a new clip shows up here by being added there.
    for (const Demo& demo : all(nullptr))
        text += demo.name + QLatin1Char(' ') + lengthText(demo.length) + QLatin1Char('\n');
    return text;
}

void FeatureDemos::run(const Stage& stage, const QString& name, const std::optional<QString>& out)
{
    if (name == QLatin1String("list")) {
        // The folder is created first because the file may be the first thing written there. Mode
        // 0644 lets the owner write the list and others read it.
        const QString path = out.value_or(DevOutput::defaultPath(QStringLiteral("quillmere-demos.txt")));
        Platform::Paths::ensureDir(QFileInfo(path).absolutePath());
        Platform::AtomicFile::write(path, list().toUtf8(), 0644);
        return;
    }
    // The steps run after this function has returned, when the caller's Stage may be gone, so they
    // share a copy. The copy holds references to the stores, not the stores themselves, which must
    // outlive the clip.
    auto shared = std::make_shared<const Stage>(stage);
    const QList<Demo> demos = all(shared);
    // The match is exact, including case. The iterator points into `demos`, so that list has to
    // stay in scope until the steps are queued.
    const auto found = std::find_if(demos.begin(), demos.end(), [&](const Demo& demo) { return demo.name == name; });
    if (found == demos.end()) {
        // The name is whatever the caller asked for, so it is escaped before it reaches the log.
        // Nothing has been reset at this point, and an unknown name leaves the application
        // untouched.
        Log::info(QStringLiteral("Demo: no clip called ") + Log::escaped(name));
        return;
    }
    // The reset runs at once, ahead of the first step, which in no clip comes before 0.2 s.
    call(stage.revertToNormal);
    QObject* context = &stage.notches;
    // All steps are queued now, each counted from this moment, so a slow step does not push back
    // the times of the later ones. The manager is passed as the context object for them all.
    for (const Step& step : found->steps)
        stage.clock.after(step.at, context, step.run);
    stage.clock.after(found->length, context, [shared] {
        call(shared->revertToNormal);
        // Only when the clip put the calendar in demo-only mode; the real events are read again.
        if (shared->calendar.demoOnly())
            shared->calendar.endDemoDay();
    });
    // Logged once the steps are queued, so the line marks the start of a clip and not its end.
    Log::info(QStringLiteral("Demo: ") + found->name + QStringLiteral(" (") + lengthText(found->length)
              + QStringLiteral(" s)"));
}
