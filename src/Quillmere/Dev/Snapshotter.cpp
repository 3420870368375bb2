/*
 * Drives the first notch through scripted steps and saves a cropped picture of its panel after
 * each wait. The three entry points, run, states and filmstrip, each build a list of steps or
 * shots and hand it to a helper that calls itself again through the stage's clock, so they return
 * long before the pictures are done. The list lives in a shared pointer that the pending callbacks
 * keep alive, and a chain stops quietly once its notch is gone. All of them steer the same notch,
 * so two scripts running at once would disturb each other's pictures.
 */
#include "Dev/Snapshotter.h"

#include "Base/NotchToast.h"
#include "Base/Prefs.h"
#include "Features/Calendar/CalendarStore.h"
#include "Features/Music/MusicController.h"
#include "Features/Search/QuickSearch.h"
#include "Features/Timers/TimerStore.h"
#include "Notch/NotchController.h"
#include "Notch/NotchManager.h"
#include "Notch/NotchPanel.h"
#include "Notch/NotchState.h"
#include "Platform/Clock.h"
#include "Platform/Log.h"
#include "Platform/Paths.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QThreadPool>
#include <QUuid>

#include <functional>
#include <memory>

namespace {

// Waits in seconds. The first two separate a step's action from its picture; kFilmSettle lets the
// notch come to rest before a filmed motion, and kFilmGap follows each closing shot.
constexpr double kRunWait = 0.9;
constexpr double kStateWait = 2.0;
constexpr double kFilmSettle = 0.9;
constexpr double kFilmGap = 0.6;
// One fixed size for the whole filmstrip, so its frames line up although the notch changes size
// between them.
const QSizeF kFilmSize(680, 240);

// The name becomes part of the file name, except that "done" marks a clean-up step: its action
// runs but no picture is taken.
struct Step {
    QString name;
    std::function<void()> action;
};

QString fileIn(const QUrl& dir, int index, const QString& name)
{
    // Step 0 named "closed" becomes "0-closed.png" in the folder.
    return dir.toLocalFile() + QStringLiteral("/%1-%2.png").arg(index).arg(name);
}

// The script's notch, taken once; none when the screens show no notch.
QPointer<NotchController> firstNotch(const Snapshotter::Stage& stage)
{
    const QList<NotchController*>& controllers = stage.notches.controllers();
    return controllers.isEmpty() ? nullptr : controllers.first();
}

// Performs step `index`, waits, takes its picture and goes on to the next. The callback copies the
// stage, folder and list pointer, because the caller's references may be gone by the time it
// fires.
void runStep(const Snapshotter::Stage& stage, QPointer<NotchController> notch, QUrl dir,
             std::shared_ptr<const QList<Step>> steps, int index)
{
    if (!notch)
        return;
    if (index >= steps->size()) {
        Log::info(QStringLiteral("Snapshots written to ") + dir.toLocalFile());
        return;
    }
    const Step& step = steps->at(index);
    step.action();
    stage.clock.after(kRunWait, notch, [stage, notch, dir, steps, index] {
        const Step& done = steps->at(index);
        if (done.name != QLatin1String("done"))
            Snapshotter::capture(*notch, fileIn(dir, index, done.name));
        runStep(stage, notch, dir, steps, index + 1);
    });
}

// Works the other way round from runStep: the action of step `index` has already run and had its
// wait, so this takes the picture first and then starts the following step. The list must not be
// empty, and the caller has to run the first action itself.
void checkState(const Snapshotter::Stage& stage, QPointer<NotchController> notch, QUrl dir,
                std::shared_ptr<const QList<Step>> steps, int index)
{
    if (!notch)
        return;
    if (steps->at(index).name != QLatin1String("done"))
        Snapshotter::capture(*notch, fileIn(dir, index, steps->at(index).name));
    if (index + 1 == steps->size()) {
        Log::info(QStringLiteral("State snapshots written to ") + dir.toLocalFile());
        return;
    }
    steps->at(index + 1).action();
    stage.clock.after(kStateWait, notch,
                      [stage, notch, dir, steps, index] { checkState(stage, notch, dir, steps, index + 1); });
}

// One filmstrip frame: the direction of the motion and how many seconds after its start the
// picture is taken.
struct Shot {
    bool opening;
    double delay;
};

// Films one frame per motion: puts the notch in the opposite state, lets it settle, starts the
// motion and captures after the shot's delay. Replaying the motion for each frame keeps the time
// spent on one grab from shifting the next. Each call takes a shot off the shared list, and the
// empty list ends the chain.
void nextShot(const Snapshotter::Stage& stage, QPointer<NotchController> notch, QUrl dir, NotchPage page,
              std::shared_ptr<QList<Shot>> shots)
{
    if (!notch)
        return;
    if (shots->isEmpty()) {
        notch->close();
        Log::info(QStringLiteral("Filmstrip written to ") + dir.toLocalFile());
        return;
    }
    const Shot shot = shots->takeFirst();
    // The tiny addition keeps a product just below a whole number from being truncated to the
    // millisecond before. Padding to three digits makes names sort by time: 0.05 gives
    // "open-050ms.png".
    const QString file = dir.toLocalFile()
        + QStringLiteral("/%1-%2ms.png")
              .arg(shot.opening ? QStringLiteral("open") : QStringLiteral("close"))
              .arg(static_cast<int>(shot.delay * 1000 + 1e-6), 3, 10, QLatin1Char('0'));
    // The page is set beforehand because the open call names none.
    const auto openOnPage = [notch, page] {
        notch->setPage(page);
        notch->open(std::nullopt, true);
    };
    if (shot.opening)
        notch->close();
    else
        openOnPage();
    stage.clock.after(kFilmSettle, notch, [=] {
        if (shot.opening)
            openOnPage();
        else
            notch->close();
        stage.clock.after(shot.delay, notch, [=] {
            Snapshotter::capture(*notch, file, kFilmSize);
            if (shot.opening)
                nextShot(stage, notch, dir, page, shots);
            else
                stage.clock.after(kFilmGap, notch, [=] { nextShot(stage, notch, dir, page, shots); });
        });
    });
}

} // namespace

// The area around a notch centred in the panel, in logical units: 40 spare on each side, 36 below
// and none above, since it starts at the panel's top edge. A size of 680 by 240 with no top margin
// gives 760 by 276.
QRectF Snapshotter::cropRect(QSizeF size, double topMargin)
{
    const double x = (NotchPanel::kWidth - size.width()) * 0.5;
    const double bottom = topMargin + size.height();
    return {x - 40, 0, size.width() + 80, bottom + 36};
}

void Snapshotter::capture(NotchController& notch, const QString& file, std::optional<QSizeF> fixed)
{
    const NotchState& state = notch.state();
    // Without a fixed size the crop follows the notch's state at this moment, so callers wait for
    // a step to take effect first.
    const QSizeF size = fixed ? *fixed : (state.isOpen() ? state.openSize() : state.closedSize());
    const QRectF crop = cropRect(size, state.topMargin());
    const QImage panel = notch.panel().grabWindow();
    if (panel.isNull())
        return;
    const double scale = panel.devicePixelRatio();
    // The grabbed image is addressed in device pixels: at a ratio of 2, a crop of 760 by 276
    // becomes 1520 by 552.
    const QRect pixels(qRound(crop.x() * scale), qRound(crop.y() * scale), qRound(crop.width() * scale),
                       qRound(crop.height() * scale));
    // An opaque grey ground, so the black notch stands out on any viewer's background.
    QImage image(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromRgbF(0.55, 0.55, 0.55));
    {
        QPainter painter(&image);
        painter.drawImage(QPoint(0, 0), panel.convertToFormat(QImage::Format_ARGB32_Premultiplied), pixels);
    }
    image.setDevicePixelRatio(scale);
    // Encoding on a pool thread keeps the GUI thread free for the script's timing. The lambda
    // holds its own image, and the file may appear only after capture has returned.
    QThreadPool::globalInstance()->start([image, file] { (void)image.save(file, "PNG"); });
}

void Snapshotter::run(const Stage& stage, const QUrl& dir)
{
    QPointer<NotchController> notch = firstNotch(stage);
    if (!notch)
        return;
    Platform::Paths::ensureDir(dir.toLocalFile());
    auto steps = std::make_shared<QList<Step>>();
    steps->append({QStringLiteral("closed"), [notch] { notch->close(); }});
    // Files are numbered by position in the list: with three pages they take 1 to 3 and the snap
    // picker becomes 4.
    for (NotchPage page : stage.prefs.pages())
        steps->append({NotchPages::toString(page), [notch, page] { notch->open(page, true); }});
    steps->append({QStringLiteral("snap-picker"), [notch] {
                       notch->state().setSnapActive(true);
                       notch->open(std::nullopt, true);
                       // The first zone of the third layout: the left half of the halves.
                       notch->state().setSnapHit(NotchCore::SnapHit(2, 0));
                   }});
    // Undoes the snap mode that the previous step switched on, so the notch is not left in it
    // after the script.
    steps->append({QStringLiteral("done"), [notch] {
                       notch->state().setSnapActive(false);
                       notch->close();
                   }});
    runStep(stage, notch, dir, steps, 0);
}

void Snapshotter::states(const Stage& stage, const QUrl& dir)
{
    QPointer<NotchController> notch = firstNotch(stage);
    if (!notch)
        return;
    Platform::Paths::ensureDir(dir.toLocalFile());
    NotchManager* notches = &stage.notches;
    MusicController* music = &stage.music;
    CalendarStore* calendar = &stage.calendar;
    TimerStore* timers = &stage.timers;
    QuickSearch* search = &stage.search;
    // Shared between two steps: "timer-closed" records the ids it creates and "done" reads them.
    auto started = std::make_shared<QSet<QUuid>>();
    const auto flash = [notches](const NotchToast& toast) { return [notches, toast] { notches->flash(toast); }; };
    // The order matters, as steps clean up after earlier ones: "music" clears the last toast,
    // "meeting" turns the mock player off and "timer-closed" removes the demo meetings. Thirteen
    // pictures result, from "0-unlock.png" to "12-search-answer.png", over fourteen waits of two
    // seconds, about 28 seconds.
    auto steps = std::make_shared<const QList<Step>>(QList<Step>{
        {QStringLiteral("unlock"),
         [notch, notches] {
             notch->close();
             notches->flash(NotchToast::unlocked());
         }},
        {QStringLiteral("battery"), flash(NotchToast::battery(20))},
        {QStringLiteral("charging"), flash(NotchToast::charging(64))},
        {QStringLiteral("airpods"),
         flash(NotchToast::bluetooth(QStringLiteral("AirPods Pro"), QStringLiteral("airpodspro"), true, 82))},
        {QStringLiteral("keyboard"),
         flash(NotchToast::bluetooth(QStringLiteral("Magic Keyboard"), QStringLiteral("keyboard"), true, std::nullopt))},
        {QStringLiteral("capslock"), flash(NotchToast::capsLock(true))},
        {QStringLiteral("music"),
         [notches, music] {
             notches->clearToast();
             music->setMockEnabled(true);
         }},
        {QStringLiteral("meeting"),
         [music, calendar] {
             music->setMockEnabled(false);
             calendar->injectDemoMeeting(true);
         }},
        {QStringLiteral("meeting-no-link"), [calendar] { calendar->injectDemoMeeting(false); }},
        {QStringLiteral("timer-closed"),
         [calendar, notches, timers, started] {
             calendar->removeDemoMeetings();
             notches->clearToast();
             // A copy from before the start; whatever is in the store afterwards but not in here
             // counts as the script's timer.
             const QList<NotchTimer> before = timers->timers();
             timers->start(4500, QStringLiteral("Snapshot"));
             for (const NotchTimer& timer : timers->timers()) {
                 if (!before.contains(timer))
                     started->insert(timer.id);
             }
         }},
        {QStringLiteral("timer-page"), [notch] { notch->open(NotchPage::timers, true); }},
        {QStringLiteral("search"),
         [notch, search] {
             notch->close();
             notch->openSearch();
             search->setQuery(QStringLiteral("how tall is mount kilimanjaro"));
         }},
        {QStringLiteral("search-answer"), [search] { search->demoAnswer(); }},
        {QStringLiteral("done"),
         [notch, timers, started] {
             notch->close();
             // Only the script's own timer goes; a user's timer of the same name runs on.
             const QList<NotchTimer> running = timers->timers();
             // Walks a copy of the list, so cancelling a timer cannot upset the loop.
             for (const NotchTimer& timer : running) {
                 if (started->contains(timer.id))
                     timers->cancel(timer);
             }
         }},
    });
    // checkState begins with a picture, so the first action and its wait happen here.
    steps->first().action();
    stage.clock.after(kStateWait, notch, [stage, notch, dir, steps] { checkState(stage, notch, dir, steps, 0); });
}

void Snapshotter::filmstrip(const Stage& stage, const QUrl& dir, NotchPage page)
{
    QPointer<NotchController> notch = firstNotch(stage);
    if (!notch)
        return;
    Platform::Paths::ensureDir(dir.toLocalFile());
    auto shots = std::make_shared<QList<Shot>>();
    // Delays are closer together early in the motion. Eight opening frames come first, then seven
    // closing ones.
    for (double delay : {0.05, 0.10, 0.15, 0.20, 0.25, 0.32, 0.45, 0.70})
        shots->append({true, delay});
    for (double delay : {0.04, 0.08, 0.12, 0.18, 0.25, 0.35, 0.50})
        shots->append({false, delay});
    nextShot(stage, notch, dir, page, shots);
}
