/*
 * Runs the timers page in a view harness over a real TimerStore whose clock, sound player and
 * notifier are fakes. Tests change timers through the store or by pressing the page's controls,
 * then check the texts, the drawn pixels and the store itself. The store and the page are given
 * the same clock, so one advance moves both. Timers set up before load() decide which face the
 * page opens on. After a change of face, settle() has to run before the next lookup, since old and
 * new items exist together for a moment.
 */
#include "Features/Timers/TimerSetupModel.h"
#include "Features/Timers/TimerStore.h"
#include "Features/Timers/TimersPageModel.h"

#include "Design/Design.h"

#include "FakeClock.h"
#include "FakeNotifier.h"
#include "FakeSoundPlayer.h"
#include "ItemTree.h"
#include "ViewHarness.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

// The same size as the rectangle that load() builds, so the page fills the view.
constexpr QSize kPage{560, 140};

using Testing::findItem;

// Pixels of the timer's orange at any opacity over black: red leads, green well behind, no blue.
int orange(const QImage& image, QRect area)
{
    int n = 0;
    // Clipping keeps pixelColor() inside the image. An area wholly outside it becomes empty, so
    // the loops do not run and the count is 0.
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Green is judged as a share of red, because fading over black scales both alike. With
            // red at 100, green must lie between 30 and 75. The floor of 60 for red leaves out
            // black and the faintest edge pixels.
            n += c.red() > 60 && c.green() < c.red() * 0.75 && c.green() > c.red() * 0.3 && c.blue() < 30 ? 1 : 0;
        }
    return n;
}

bool shown(QQuickItem* item)
{
    if (!item)
        return false;
    // opacity() gives an item's own value and not its parents', so an item inside a faded-out face
    // still reports 1. Only the walk up to the root finds that out.
    for (QQuickItem* i = item; i; i = i->parentItem())
        if (!i->isVisible() || i->opacity() <= 0)
            return false;
    return true;
}

class TimersPageView : public ::testing::Test {
protected:
    TimersPageView() { view.provide<Platform::Clock>(clock); }

    void load()
    {
        // The notch is black behind its pages.
        page = view.load("Rectangle {\n  color: \"black\"; width: 560; height: 140\n"
                         "  property alias timers: page.timers\n  TimersPage { id: page; anchors.fill: parent }\n}",
                         {{QStringLiteral("timers"), QVariant::fromValue(&store)}});
        ASSERT_NE(page, nullptr) << view.errors().toStdString();
        settle();
    }

    // Lets a face swap finish.
    void settle() { stepper.step(1.5); }

    // The visible item with this name (a face that is leaving keeps its items for a moment).
    QQuickItem* find(const QString& name) const
    {
        QList<QQuickItem*> all;
        Testing::collectItems(page, name, all);
        for (QQuickItem* item : all)
            if (shown(item))
                return item;
        // Null means that no item of this name is on show, even if hidden ones exist.
        return nullptr;
    }

    // The item with this name on the face on show, whether or not it is itself transparent.
    QQuickItem* part(const QString& name) const
    {
        // Only the parent's visibility is tested, so an item with opacity 0 is still returned and
        // its opacity or colour can be read. find() would pass over it.
        QList<QQuickItem*> all;
        Testing::collectItems(page, name, all);
        for (QQuickItem* item : all)
            if (shown(item->parentItem()))
                return item;
        return nullptr;
    }

    QString text(const QString& name) const
    {
        QQuickItem* item = find(name);
        // A missing item gives its own name back as text, so a failed comparison says what was not
        // found and no null pointer is read.
        return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }

    QImage grab(const QString& name) { return view.grabItem(page, name); }
    static QRect area(QQuickItem* item) { return Testing::ViewHarness::area(item); }

    // Presses a control as an assistive tool does: found by role and name, pressed by its action.
    void press(const QString& objectName, const QString& expectedName)
    {
        QQuickItem* item = find(objectName);
        ASSERT_NE(item, nullptr) << objectName.toStdString();
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(item);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->role(), QAccessible::Button) << objectName.toStdString();
        EXPECT_EQ(button->text(QAccessible::Name), expectedName);
        ASSERT_NE(button->actionInterface(), nullptr);
        // The action is invoked on the accessible interface directly, so no mouse position or
        // window focus is involved.
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }

    // Climbs from the time on the setup face to the nearest ancestor whose "setup" property holds
    // the model. An ancestor without that property yields null and the climb goes on. The result
    // is null when the setup face is not on show.
    TimerSetupModel* setup() const
    {
        QQuickItem* face = find(QStringLiteral("setupTime"));
        for (QQuickItem* i = face; i; i = i->parentItem())
            if (auto* model = i->property("setup").value<TimerSetupModel*>())
                return model;
        return nullptr;
    }

    Testing::FakeClock clock;
    Testing::FakeSoundPlayer sounds;
    Testing::FakeNotifier notifier;
    // The store takes the three fakes above, so they must be declared before it. The view is
    // declared after the store and is therefore destroyed first, while the timers it shows still
    // exist.
    TimerStore store{clock, &sounds, &notifier};
    Testing::AnimationStepper stepper;
    Testing::ViewHarness view{kPage, QStringLiteral("timers")};
    QQuickItem* page = nullptr;
};

} // namespace

TEST_F(TimersPageView, SetupFaceStepsTypesAndStarts)
{
    load();
    ASSERT_TRUE(find(QStringLiteral("setupClock")));
    EXPECT_EQ(text(QStringLiteral("setupClock")), "5:00");
    EXPECT_EQ(text(QStringLiteral("setupCaption")), "5 minutes");
    const QStringList texts = view.texts(page);
    for (const char* expected : {"5:00", "5 minutes", "1m", "5m", "10m", "20m", "30m", "1hr", "Start Timer"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected << " in " << texts.join('|').toStdString();

    const QImage image = grab(QStringLiteral("setup"));
    EXPECT_GT(Testing::ViewHarness::count(image, area(find(QStringLiteral("setupClock"))), DS::N::timer.color(), 40),
              100)
        << "the time is drawn in the timer colour";
    EXPECT_GT(Testing::ViewHarness::brightest(image, area(find(QStringLiteral("setupCaption")))), 80);
    EXPECT_GT(Testing::ViewHarness::count(image, area(find(QStringLiteral("startTimer"))), DS::N::timer.color(), 40),
              20);

    // Minus and plus step by a minute up to 5:00, then by five.
    press(QStringLiteral("lessTime"), QStringLiteral("Less time"));
    EXPECT_EQ(text(QStringLiteral("setupClock")), "4:00");
    // From 4:00 the first press adds a minute to reach 5:00, and the second adds five to reach
    // 10:00.
    press(QStringLiteral("moreTime"), QStringLiteral("More time"));
    press(QStringLiteral("moreTime"), QStringLiteral("More time"));
    settle();
    EXPECT_EQ(text(QStringLiteral("setupClock")), "10:00");
    EXPECT_GT(part(QStringLiteral("presetFill10"))->property("color").value<QColor>().alphaF(), 0.1)
        << "the 10m chip is lit";
    // With 10m lit, the dividers named 10 and 20 are fully transparent while 5 stays drawn.
    EXPECT_EQ(part(QStringLiteral("presetDivider10"))->opacity(), 0.0);
    EXPECT_EQ(part(QStringLiteral("presetDivider20"))->opacity(), 0.0);
    EXPECT_EQ(part(QStringLiteral("presetDivider5"))->opacity(), 1.0);

    // Typing: a click on the time opens the field with the clock text; Return takes it.
    press(QStringLiteral("setupClockArea"), QStringLiteral("Click to type an exact time"));
    settle();
    QQuickItem* field = find(QStringLiteral("setupField"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->property("text").toString(), "10:00");
    EXPECT_EQ(text(QStringLiteral("setupCaption")), QString::fromUtf8("Type a time like 27:30 or 1h 5m, then ↩"));
    TimerSetupModel* model = setup();
    ASSERT_NE(model, nullptr);
    // No keys are sent: the draft is given to the model and the field alike, and invoking
    // "accepted" stands in for Return.
    model->setDraft(QStringLiteral("10:30"));
    field->setProperty("text", QStringLiteral("10:30"));
    QMetaObject::invokeMethod(field, "accepted");
    settle();
    EXPECT_EQ(text(QStringLiteral("setupClock")), "10:30");
    EXPECT_EQ(text(QStringLiteral("setupCaption")), "10 minutes 30 seconds");
    // 10:30 is 630 seconds, which equals no preset; the closest, 10m, is 600.
    for (int minutes : {1, 5, 10, 20, 30, 60})
        EXPECT_LT(part(QStringLiteral("presetFill%1").arg(minutes))->property("color").value<QColor>().alphaF(), 0.01)
            << "no chip is lit at 10:30";

    press(QStringLiteral("preset20"), QStringLiteral("20m"));
    settle();
    EXPECT_EQ(text(QStringLiteral("setupClock")), "20:00");
    press(QStringLiteral("startTimer"), QStringLiteral("Start Timer"));
    ASSERT_EQ(store.timers().size(), 1);
    // 20 minutes are 1200 seconds. No label was typed, so the timer is named after its length.
    EXPECT_EQ(store.timers()[0].total, 1200);
    EXPECT_EQ(store.timers()[0].label, "20:00 timer");
    settle();
    EXPECT_TRUE(find(QStringLiteral("runningClock"))) << "the page turns to the running face";
}

TEST_F(TimersPageView, RunningFaceShowsTheTimerEndingFirst)
{
    store.start(600, QStringLiteral("Tea"));
    store.start(90);
    store.togglePause(store.timers()[1]);
    store.start(3600, QStringLiteral("Bread"));
    // After 12 seconds Tea has 588 left and Bread 3588, while the paused timer still has its 90.
    // That makes it the first to end, and "+2" counts the other two.
    clock.advance(12);
    load();

    // The paused one keeps its 1:30 and still ends first.
    EXPECT_EQ(text(QStringLiteral("runningLabel")), "Timer +2");
    EXPECT_EQ(text(QStringLiteral("runningClock")), "1:30");
    const QImage paused = grab(QStringLiteral("running-paused"));
    const QRect clockArea = area(find(QStringLiteral("runningClock")));
    EXPECT_EQ(Testing::ViewHarness::count(paused, clockArea, DS::N::timer.color(), 30), 0) << "a paused time is dimmed";
    // The dimmed digits no longer match the full timer colour, but they keep its proportions,
    // which is what orange() looks for.
    EXPECT_GT(orange(paused, clockArea), 100);

    press(QStringLiteral("pauseTimer"), QStringLiteral("Resume"));
    EXPECT_FALSE(store.timers()[1].pausedRemaining);
    // The countdown goes on from the 90 seconds kept during the pause, so one second later it
    // reads 1:29.
    clock.advance(1);
    EXPECT_EQ(text(QStringLiteral("runningClock")), "1:29");
    stepper.step(1.0);
    const QImage running = grab(QStringLiteral("running"));
    EXPECT_GT(
        Testing::ViewHarness::count(running, area(find(QStringLiteral("runningClock"))), DS::N::timer.color(), 40),
        100);
    EXPECT_GT(Testing::ViewHarness::brightest(running, area(find(QStringLiteral("runningLabel")))), 80);

    press(QStringLiteral("pauseTimer"), QStringLiteral("Pause"));
    EXPECT_TRUE(store.timers()[1].pausedRemaining);
    press(QStringLiteral("cancelTimer"), QStringLiteral("Cancel timer"));
    ASSERT_EQ(store.timers().size(), 2);
    settle();
    // The cancelled timer was the one on show. Tea, with 587 seconds left, now ends before Bread,
    // and "+1" stands for Bread.
    EXPECT_EQ(text(QStringLiteral("runningLabel")), "Tea +1");

    press(QStringLiteral("cancelTimer"), QStringLiteral("Cancel timer"));
    // The face must settle between the two presses, so that the second finds the button for the
    // timer then on show.
    settle();
    press(QStringLiteral("cancelTimer"), QStringLiteral("Cancel timer"));
    settle();
    EXPECT_TRUE(store.timers().isEmpty());
    EXPECT_EQ(text(QStringLiteral("setupClock")), "5:00") << "the setup face starts again at 5:00";
}

TEST_F(TimersPageView, RingingFaceRestartsAndStops)
{
    store.start(90, QStringLiteral("Tea"));
    // Advancing by exactly the timer's length is enough to make it ring.
    clock.advance(90);
    ASSERT_TRUE(store.isRinging());
    load();

    EXPECT_EQ(text(QStringLiteral("ringingLabel")), "Tea");
    QQuickItem* restart = find(QStringLiteral("restartTimer"));
    ASSERT_NE(restart, nullptr);
    EXPECT_EQ(restart->property("toolTip").toString(), "Start 1:30 again");
    const QImage image = grab(QStringLiteral("ringing"));
    EXPECT_GT(orange(image, area(find(QStringLiteral("ringingLabel")))), 100);

    press(QStringLiteral("restartTimer"), QStringLiteral("Start 1:30 again"));
    EXPECT_FALSE(store.isRinging());
    // Restarting leaves a single timer with the old label: the ringing one does not stay beside
    // the new one.
    ASSERT_EQ(store.timers().size(), 1);
    EXPECT_EQ(store.timers()[0].label, "Tea");
    settle();
    EXPECT_EQ(text(QStringLiteral("runningLabel")), "Tea");

    // The restarted timer runs its full 90 seconds again, counted from the restart.
    clock.advance(90);
    settle();
    EXPECT_EQ(text(QStringLiteral("ringingLabel")), "Tea");
    press(QStringLiteral("stopTimer"), QStringLiteral("Stop"));
    EXPECT_FALSE(store.isRinging());
    // Two ringings have ended by now, one through the restart and one through Stop, and each took
    // its notification away.
    EXPECT_EQ(notifier.removed.size(), 2);
    settle();
    EXPECT_TRUE(find(QStringLiteral("setupClock")));
}

TEST_F(TimersPageView, DefaultLabelsShowAsTimer)
{
    // Started without a label, so the face shows plain "Timer" and not a name made from the
    // length, such as the "20:00 timer" seen in the setup test.
    store.start(300);
    clock.advance(300);
    load();
    EXPECT_EQ(text(QStringLiteral("ringingLabel")), "Timer");
    grab(QStringLiteral("ringing-default"));
}
