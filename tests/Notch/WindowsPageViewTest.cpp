#include "FakeClock.h"
#include "FakeWindowManager.h"
#include "Features/Windows/WindowService.h"
#include "ItemTree.h"
#include "Notch/NotchState.h"
#include "ViewHarness.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

using Testing::FakeWindowManager;

// The windows page in the open notch's body (602 × 196 less its insets) on the notch's black.
class WindowsPageView : public ::testing::Test {
protected:
    void load()
    {
        view.provide(service);
        // The page reads the list and sets the preset count itself when it is shown.
        root = view.load("Rectangle {\n  color: \"black\"; width: 578; height: 176\n"
                         "  property NotchState notch\n"
                         "  WindowsPage { anchors.fill: parent; state: notch; win: WindowService }\n}",
                         {{"notch", QVariant::fromValue(&state)}});
        ASSERT_NE(root, nullptr) << view.errors().toStdString();
        stepper.step(0.5);
    }
    // A window of its own program, inside the harness's screen.
    void addWindow(Platform::WindowId id, QRect frame)
    {
        Platform::ManagedWindow w = FakeWindowManager::shown(id, 100 + id, QString("w%1").arg(id), frame);
        w.className = "Editor";
        wm.add(w);
    }
    QQuickItem* item(const QString& name) const { return view.find(name); }
    QPoint centre(QQuickItem* i) const { return i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint(); }
    bool whiteAt(const QImage& image, QQuickItem* i, QPointF local) const
    {
        return view.pixel(image, i, local).lightness() > 240;
    }

    Testing::AnimationStepper stepper;
    Testing::FakeClock clock;
    FakeWindowManager wm;
    WindowService service{wm, clock};
    Testing::ViewHarness view{{578, 176}, QStringLiteral("windows")};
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
    EXPECT_TRUE(item("preset-1-fill"));
    EXPECT_TRUE(item("preset-1-center"));
    EXPECT_EQ(state.windowPresetCount(), 2);
}

TEST_F(WindowsPageView, ATileAppliesItsPresetAndDismantlePutsTheWindowsBack)
{
    const QRect a(50, 60, 300, 200), b(200, 150, 320, 220), c(350, 250, 280, 180);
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

} // namespace
