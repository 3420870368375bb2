/*
 * Loads the real WindowsPage QML on a WindowService backed by a fake window manager, then checks
 * its texts, items, pixels and animation values. Most tests set up windows or trust first and then
 * call load(), since the page reads the service as it is shown; the spring test builds its own
 * service and harness instead. Later changes go through mouse clicks or service calls, and the
 * stepper then moves the animations on by a given number of seconds before a value is read. The
 * page reports its preset count back through the NotchState it is given.
 */
#include "FakeClock.h"
#include "FakeWindowManager.h"
#include "Features/Windows/WindowService.h"
#include "ItemTree.h"
#include "Notch/NotchState.h"
#include "Platform/DesktopEntries.h"
#include "ViewHarness.h"

#include <gtest/gtest.h>

#include <QPixmap>
#include <QTest>

#include <memory>

namespace {

using Testing::FakeWindowManager;

// Programs whose desktop entries name an icon: each a solid square of its own colour.
class IconEntries final : public Platform::DesktopEntries {
public:
    QHash<QString, QColor> colours;
    // Knows just the ids a test has put into colours; for others it returns nullopt, so their
    // windows have no icon.
    std::optional<Entry> find(const QString& id) const override
    {
        if (!colours.contains(id))
            return std::nullopt;
        return Entry{id + ".desktop", id, {}};
    }
    QIcon icon(const Entry& entry) const override
    {
        // The colour is looked up by the entry's icon name, so that name must equal the id the
        // test inserted; a missing key would yield an invalid QColor.
        QPixmap square(16, 16);
        square.fill(colours.value(entry.icon));
        return QIcon(square);
    }
};

// The windows page in the open notch's body (602 × 196 less its insets) on the notch's black.
class WindowsPageView : public ::testing::Test {
protected:
    // Call it after the windows and the trust state are set up. The motion setting and the service
    // are provided before the QML is loaded because the page needs them while it is being created.
    void load(bool reduced = false)
    {
        motion = Testing::fixedReduceMotion(reduced);
        view.provide(*motion);
        view.provide(service);
        // The page reads the list and sets the preset count itself when it is shown.
        root = view.load("Rectangle {\n  color: \"black\"; width: 578; height: 176\n"
                         "  property NotchState notch\n"
                         "  WindowsPage { anchors.fill: parent; state: notch; win: WindowService }\n}",
                         {{"notch", QVariant::fromValue(&state)}});
        // A failed ASSERT returns from load() alone, not from the test, which is why the tests
        // check root again before using it.
        ASSERT_NE(root, nullptr) << view.errors().toStdString();
        stepper.step(0.5);
    }
    // A window of its own program, inside the harness's screen.
    void addWindow(Platform::WindowId id, QRect frame)
    {
        // The pid is derived from the id, so each window belongs to a program of its own: window 2
        // gets pid 102 and the title "w2".
        Platform::ManagedWindow w = FakeWindowManager::shown(id, 100 + id, QString("w%1").arg(id), frame);
        w.className = "Editor";
        wm.add(w);
    }
    QQuickItem* item(const QString& name) const { return view.find(name); }
    // Scene coordinates are what QTest::mouseClick expects for a click on the window, so the
    // item's own middle is mapped first.
    QPoint centre(QQuickItem* i) const { return i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint(); }
    bool whiteAt(const QImage& image, QQuickItem* i, QPointF local) const
    {
        // Lightness runs from 0 to 255; the margin below 255 leaves room for antialiasing and
        // blending.
        return view.pixel(image, i, local).lightness() > 240;
    }

    // A window of another program with an icon of `colour`.
    void addWindowWithIcon(Platform::WindowId id, QRect frame, const QColor& colour)
    {
        Platform::ManagedWindow w = FakeWindowManager::shown(id, 100 + id, QString("w%1").arg(id), frame);
        w.className = QString("App%1").arg(id);
        w.desktopId = QString("app%1").arg(id);
        entries.colours.insert(w.desktopId, colour);
        wm.add(w);
    }
    double presence(Platform::WindowId id) const
    {
        // A missing slot gives -1, which keeps it apart from a slot that exists with presence 0,
        // as a window without an icon has.
        QQuickItem* slot = item(QString("icon-%1").arg(id));
        return slot ? slot->property("presence").toDouble() : -1;
    }

    Testing::AnimationStepper stepper;
    Testing::FakeClock clock;
    FakeWindowManager wm;
    IconEntries entries;
    std::unique_ptr<Platform::ReduceMotion> motion;
    // Members are built in this order and destroyed in reverse: the service needs wm, clock and
    // entries first, and the view that shows it is gone before it is.
    WindowService service{wm, clock, nullptr, &entries};
    Testing::ViewHarness view{{578, 176}, QStringLiteral("windows")};
    // Has to follow view, whose preferences it is built with.
    NotchState state{NotchState::Style::pill, QSizeF(200, 32), 0, 0, view.prefs()};
    QQuickItem* root = nullptr;
};

TEST_F(WindowsPageView, WithoutAWindowManagerThePageAsksForAccess)
{
    wm.setTrusted(false);
    service.refreshTrust();
    load();
    ASSERT_TRUE(root);
    view.grab(QStringLiteral("windows-locked"));
    const QStringList texts = view.texts(root);
    EXPECT_TRUE(texts.contains("Accessibility access needed")) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains("Open settings"));
    EXPECT_FALSE(texts.contains("Dismantle"));
    EXPECT_EQ(state.windowPresetCount(), 0);
}

TEST_F(WindowsPageView, WithNoWindowsThePageSaysSo)
{
    load();
    ASSERT_TRUE(root);
    view.grab(QStringLiteral("windows-none"));
    const QStringList texts = view.texts(root);
    EXPECT_TRUE(texts.contains("No windows on this desktop")) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains("Tip: drag any window up into the notch to snap it."));
    // The locked page also reports 0 presets, so the count cannot tell the two pages apart; the
    // missing button does.
    EXPECT_FALSE(texts.contains("Open settings"));
    EXPECT_EQ(state.windowPresetCount(), 0);
}

TEST_F(WindowsPageView, OneWindowHasTwoPresetsAndNoPluralS)
{
    addWindow(1, {100, 100, 300, 200});
    load();
    ASSERT_TRUE(root);
    view.grab(QStringLiteral("windows-one"));
    EXPECT_TRUE(view.texts(root).contains("1 window on this desktop")) << view.texts(root).join(" | ").toStdString();
    // A tile's object name is "preset-" and the preset's id, and the id starts with the number of
    // windows it arranges.
    EXPECT_TRUE(item("preset-1-fill"));
    EXPECT_TRUE(item("preset-1-center"));
    EXPECT_EQ(state.windowPresetCount(), 2);
    EXPECT_EQ(Testing::findItem(item("preset-1-fill"), "diagram")->opacity(), 1.0) << "shown with the page at once";

    // A second window: three presets, whose tiles fade in.
    addWindow(2, {200, 150, 320, 220});
    // The page changes once the service has read the windows again. The null rectangle does not
    // stop window 2 from being listed: the count goes from 2 to 3.
    service.refresh(QRect());
    EXPECT_EQ(state.windowPresetCount(), 3);
    QQuickItem* split = item("preset-2-split");
    ASSERT_TRUE(split);
    stepper.step(0.096);
    // The bounds rule out both a tile that appeared at full opacity and one whose fade has not
    // begun.
    const double halfway = Testing::findItem(split, "diagram")->opacity();
    EXPECT_TRUE(halfway > 0.2 && halfway < 0.9) << halfway;
    stepper.step(1.0);
    EXPECT_EQ(Testing::findItem(split, "diagram")->opacity(), 1.0);
}

TEST_F(WindowsPageView, ATileAppliesItsPresetAndDismantlePutsTheWindowsBack)
{
    const QRect a(50, 60, 300, 200), b(200, 150, 320, 220), c(350, 250, 280, 180);
    // The last window added is frontmost, so the list reads 1, 2, 3 and the columns are filled
    // from left to right in that order.
    addWindow(3, c);
    addWindow(2, b);
    addWindow(1, a);
    load();
    ASSERT_TRUE(root);
    EXPECT_TRUE(view.texts(root).contains("3 windows on this desktop"));
    EXPECT_EQ(state.windowPresetCount(), 3);
    QQuickItem* columns = item("preset-3-columns");
    QQuickItem* dismantle = item("dismantle");
    ASSERT_TRUE(columns && dismantle);
    // Taken before the click, as the picture that the applied and dismantled states are compared
    // with.
    QImage idle = view.grab(QStringLiteral("windows-three"));
    EXPECT_FALSE(whiteAt(idle, columns, {1.5, 32})) << "the outline is in the tile colour";
    EXPECT_NEAR(dismantle->opacity(), 0.4, 0.01);
    EXPECT_FALSE(dismantle->isEnabled());

    // The three columns' blocks, side by side in the diagram.
    QQuickItem* first = Testing::findItem(columns, "block0");
    QQuickItem* third = Testing::findItem(columns, "block2");
    ASSERT_TRUE(first && third);
    EXPECT_LT(first->x(), third->x());
    EXPECT_EQ(first->height(), third->height());

    // The click goes through the window, so it covers the tile's handler as well as the service.
    // The half second lets the highlight finish before the picture is taken.
    QTest::mouseClick(view.window(), Qt::LeftButton, {}, centre(columns));
    stepper.step(0.5);
    const QImage applied = view.grab(QStringLiteral("windows-applied"));
    EXPECT_EQ(service.activePresetID(), "3-columns");
    EXPECT_NE(wm.frame(1), a);
    EXPECT_LT(wm.frame(1)->x(), wm.frame(2)->x());
    EXPECT_LT(wm.frame(2)->x(), wm.frame(3)->x());
    EXPECT_TRUE(whiteAt(applied, columns, {1.5, 32})) << "the applied tile's outline turns white";
    // Blocks of the applied tile are white at 0.85 over the card.
    EXPECT_GT(view.pixel(applied, first, {first->width() / 2, 3}).lightness(), 200);
    // White at 0.85 gives at least 0.85 × 255 ≈ 217 in each channel, above 200 even over black;
    // the idle block must stay below 140, so the two states cannot overlap.
    EXPECT_LT(view.pixel(idle, first, {first->width() / 2, 3}).lightness(), 140);
    EXPECT_TRUE(dismantle->isEnabled());
    EXPECT_NEAR(dismantle->opacity(), 1.0, 0.01);

    QTest::mouseClick(view.window(), Qt::LeftButton, {}, centre(dismantle));
    stepper.step(0.5);
    const QImage back = view.grab(QStringLiteral("windows-dismantled"));
    EXPECT_EQ(wm.frame(1), a);
    EXPECT_EQ(wm.frame(2), b);
    EXPECT_EQ(wm.frame(3), c);
    EXPECT_FALSE(whiteAt(back, columns, {1.5, 32}));
    EXPECT_FALSE(dismantle->isEnabled());
}

TEST_F(WindowsPageView, TheAppliedTileLightsOnTheSmoothSpringOrEasesUnderReduceMotion)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduce motion" : "spring");
        // Each round gets a new service and harness, so the second starts with no preset applied.
        // The window manager is the fixture's and is shared by both rounds.
        WindowService fresh{wm, clock, nullptr, &entries};
        Testing::ViewHarness harness{{578, 176}};
        auto source = Testing::fixedReduceMotion(reduced);
        harness.provide(*source);
        harness.provide(fresh);
        addWindow(1, {50, 60, 300, 200});
        addWindow(2, {200, 150, 320, 220});
        QQuickItem* page = harness.load("WindowsPage { width: 578; height: 176; win: WindowService }");
        ASSERT_NE(page, nullptr) << harness.errors().toStdString();
        stepper.step(0.5);
        QQuickItem* tile = harness.find("preset-2-split");
        ASSERT_TRUE(tile);
        // Read anew at each call: 0 is the tile colour, 1 is white.
        const auto lit = [&] { return tile->property("lit").toDouble(); };
        EXPECT_EQ(lit(), 0);

        fresh.apply("2-split", QRect(0, 0, 800, 600));
        // 0.096 s is 48 % of the 0.2 s ease, just short of its middle; the spring has to be in the
        // same range by then.
        stepper.step(0.096);
        EXPECT_GT(lit(), 0.3) << "half-way it is between the tile colour and white";
        EXPECT_LT(lit(), 0.7);
        // Brings the total to 0.096 + 0.112 = 0.208 s, just past the end of the ease, where the
        // two curves can be told apart.
        stepper.step(0.112);
        // The ease-in-out of 0.2 s has ended; the critically damped spring is still closing in.
        if (reduced) {
            EXPECT_EQ(lit(), 1.0);
        } else {
            EXPECT_TRUE(lit() > 0.75 && lit() < 0.95) << lit();
        }
        stepper.step(0.5);
        // A spring approaches its end value gradually, so this check, shared by both rounds,
        // allows a small tolerance.
        EXPECT_NEAR(lit(), 1.0, 0.01);
        const QImage image = harness.grab();
        QQuickItem* outline = Testing::findItem(tile, "outline");
        EXPECT_GT(harness.pixel(image, outline, {1.5, 32}).lightness(), 240);

        fresh.dismantle();
        // The way back starts from 1, so after the same 0.096 s it is again near the middle, in
        // both rounds.
        stepper.step(0.096);
        EXPECT_TRUE(lit() > 0.3 && lit() < 0.7) << lit();
        stepper.step(0.5);
        EXPECT_NEAR(lit(), 0.0, 0.01);
        // Without this the next round would start with windows left over from this one.
        wm.remove(1);
        wm.remove(2);
    }
}

TEST_F(WindowsPageView, IconsOfWindowsThatComeAndGoFadeWhileTheOthersStay)
{
    const QColor red(230, 30, 30), green(30, 200, 60), blue(40, 80, 240);
    // Added before window 1, so it lies behind it and its icon comes second in the row.
    addWindowWithIcon(2, {200, 150, 320, 220}, green);
    addWindowWithIcon(1, {100, 100, 300, 200}, red);
    addWindow(4, {120, 130, 300, 200}); // no icon: nothing in the row
    load();
    ASSERT_TRUE(root);
    QQuickItem* row = item("icons");
    QQuickItem* stays = item("icon-1");
    ASSERT_TRUE(row && stays);
    EXPECT_EQ(presence(1), 1.0) << "the icons shown with the page are there at once";
    EXPECT_EQ(presence(2), 1.0);
    EXPECT_EQ(presence(4), 0.0);
    // Each visible icon takes 24 − 10 = 14 of the row, so two make 28. Window 4 has a slot of
    // presence 0 and adds nothing.
    EXPECT_EQ(row->width(), 28) << "two icons of 24 overlapping by 10, less the last one's overhang";
    const QImage before = view.grab(QStringLiteral("windows-icons"));
    QQuickItem* redTile = Testing::findItem(stays, "iconImage");
    ASSERT_TRUE(redTile);
    EXPECT_TRUE(Testing::near(view.pixel(before, redTile, {9, 9}), red, 20));

    // Window 2 closes, window 3 opens in front.
    wm.remove(2);
    // Added last, so it is frontmost and its icon belongs at the start of the row.
    addWindowWithIcon(3, {150, 120, 300, 200}, blue);
    service.refresh(QRect());
    stepper.step(0.096);
    EXPECT_TRUE(presence(3) > 0.2 && presence(3) < 0.8) << "the new icon grows in: " << presence(3);
    // The slot of window 2 outlives the window: it stays in the row until its fade ends, so the
    // lookup still finds it here.
    EXPECT_TRUE(presence(2) > 0.2 && presence(2) < 0.8) << "the closed one fades out: " << presence(2);
    // Compares the item itself, not its look: a row rebuilt from scratch would show the same icon
    // in a different item.
    EXPECT_EQ(item("icon-1"), stays) << "a window that stays keeps its icon";
    EXPECT_EQ(presence(1), 1.0);
    view.grab(QStringLiteral("windows-icons-changing"));

    stepper.step(1.0);
    EXPECT_EQ(item("icon-2"), nullptr) << "the faded icon leaves the row";
    EXPECT_EQ(presence(3), 1.0);
    // Icons 3 and 1 remain, again 2 × 14; the slot that faded out no longer takes up width.
    EXPECT_EQ(row->width(), 28);
    QQuickItem* first = item("icon-3");
    ASSERT_TRUE(first);
    EXPECT_LT(first->x(), stays->x()) << "front to back";
    const QImage after = view.grab(QStringLiteral("windows-icons-changed"));
    EXPECT_TRUE(Testing::near(view.pixel(after, Testing::findItem(first, "iconImage"), {9, 9}), blue, 20));
}

TEST_F(WindowsPageView, LosingAccessCrossFadesToThePlaceholderAndClearsThePresetCount)
{
    addWindow(1, {100, 100, 300, 200});
    load();
    ASSERT_TRUE(root);
    QQuickItem* locked = item("locked");
    QQuickItem* arrangement = item("arrangement");
    ASSERT_TRUE(locked && arrangement);
    EXPECT_FALSE(locked->isVisible());
    EXPECT_EQ(state.windowPresetCount(), 2);

    wm.setTrusted(false);
    service.refreshTrust();
    // Checked before the stepper moves, so the count must drop from 2 to 0 at once and not wait
    // for the cross-fade.
    EXPECT_EQ(state.windowPresetCount(), 0) << "without a notch's controller the count is set in place";
    stepper.step(0.08);
    EXPECT_TRUE(locked->isVisible() && arrangement->isVisible()) << "both show half-way";
    EXPECT_GT(locked->opacity(), 0.1);
    EXPECT_LT(arrangement->opacity(), 0.9);
    stepper.step(1.0);
    EXPECT_NEAR(locked->opacity(), 1.0, 0.01);
    // Hidden outright at the end, not just transparent, so its tiles can no longer take clicks.
    EXPECT_FALSE(arrangement->isVisible());
}

} // namespace
