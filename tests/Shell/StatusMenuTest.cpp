/*
 * Checks the status menu as plain data, the settings window it opens, the tab titles and the
 * update switches. The fixture builds an AppDelegate from ShellParts and hands it a factory for a
 * plain Platform::StatusItem, so rows, icon and tool tip can be read without a tray. A test must
 * call setupStatusItem() before item(), title() or pick(), which dereference the delegate's item.
 * A pick goes from a title to a row id and on through choose(); its effect then shows in the
 * shared prefs, in targets.calls or in the settings window.
 */
#include "ShellFixtures.h"

#include "Base/Prefs.h"
#include "Platform/StatusItem.h"
#include "Platform/Updates.h"
#include "Settings/ControlCenterModel.h"
#include "Shell/AppDelegate.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

// One row as "title|shortcut|enabled", or "-" for a separator.
QStringList rows(const Platform::StatusItem& item)
{
    QStringList out;
    // An empty shortcut still leaves both bars, as in "Open Notch||on", so a shortcut gained or
    // lost changes the string.
    for (const Platform::StatusMenuRow& row : item.rows())
        out << (row.separator ? QStringLiteral("-")
                              : row.title + "|" + row.shortcut + "|" + (row.enabled ? "on" : "off"));
    return out;
}

// The most opaque pixel of the status icon: a dimmed icon has none fully opaque.
int iconOpacity(const Platform::StatusItem& item)
{
    const QImage image = item.icon().pixmap(32).toImage();
    // Starting from 0 means that a null or fully transparent image gives 0; a fully opaque pixel
    // gives 255.
    int most = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            most = std::max(most, qAlpha(image.pixel(x, y)));
    }
    return most;
}

class StatusMenu : public ::testing::Test {
protected:
    // The body runs after every member is initialised and before the test body, so the factory is
    // in place by the time setupStatusItem() is called.
    StatusMenu()
    {
        // The menu as data: no tray or panel is asked here.
        delegate.setStatusItemFactory([] { return std::make_unique<Platform::StatusItem>(); });
    }

    Platform::StatusItem& item() { return *delegate.statusItem(); }
    // The row is dereferenced without a check, so the id must be one the menu has.
    QString title(const char* id) { return item().row(QLatin1String(id))->title; }
    // Picks the row titled `title` as a backend does; false when the row refuses.
    bool pick(const QString& title)
    {
        // Returns straight after choose(), so the loop never goes on over rows that the action may
        // have retitled. The first match wins.
        for (const Platform::StatusMenuRow& row : item().rows()) {
            if (!row.separator && row.title == title)
                return item().choose(row.id);
        }
        // Recorded as a failure of its own, so a misspelt title cannot pass for a refusal where a
        // test expects pick() to return false.
        ADD_FAILURE() << "no menu item " << title.toStdString();
        return false;
    }

    // The order of these members matters: targets and prefs refer into parts, and made is built
    // from it. Destruction runs in reverse, so the delegate goes before the parts it was made
    // from.
    Testing::ShellParts parts;
    Testing::RecordingTargets& targets = parts.targets;
    Prefs& prefs = parts.prefs;
    const std::unique_ptr<AppDelegate> made = parts.delegate();
    AppDelegate& delegate = *made;
};

TEST_F(StatusMenu, HasTheRowsInOrder)
{
    delegate.setupStatusItem();
    // Stops here on null, since item() below would dereference it.
    ASSERT_NE(delegate.statusItem(), nullptr);
    EXPECT_EQ(rows(item()),
              (QStringList{
                  "Open Notch||on",
                  "Quick Search (Ctrl Ctrl)||on",
                  "Hide Notch||on",
                  "-",
                  "Settings…|Ctrl+,|on",
                  "Ask by Voice||on",
                  "Playground…|Ctrl+P|on",
                  "Send Feedback…||on",
                  "Check for Updates…||off",
                  "-",
                  "Quit Quillmere|Ctrl+Q|on",
              }));
    // Keys are drawn in the desktop's words, never in macOS's key symbols.
    for (const QString& drawn : rows(item()))
        EXPECT_FALSE(drawn.contains(QRegularExpression(QStringLiteral("[\u2318\u2303\u2325\u21E7\u238B]"))))
            << drawn.toStdString();
    EXPECT_EQ(item().toolTip(), "Quillmere");
    // Counted from zero: Open Notch is 0, Quick Search 1 and Hide Notch 2. This ties the title to
    // the id by which the other tests look the row up.
    EXPECT_EQ(item().rows().at(2).id, AppDelegate::kHideRow);
}

TEST_F(StatusMenu, HideItemFollowsThePreference)
{
    // Set before the item exists, so the first title must come from the stored preference and not
    // from a change signal.
    prefs.setNotchHidden(true);
    delegate.setupStatusItem();
    EXPECT_EQ(title(AppDelegate::kHideRow), "Show Notch");
    EXPECT_LT(iconOpacity(item()), 128) << "looks disabled while hidden";

    EXPECT_TRUE(pick("Show Notch"));
    EXPECT_FALSE(prefs.notchHidden());
    EXPECT_EQ(title(AppDelegate::kHideRow), "Hide Notch");
    EXPECT_EQ(iconOpacity(item()), 255);

    // Changed elsewhere: the title catches up when the menu is about to show.
    prefs.setNotchHidden(true);
    // Made after the preference changed, so it counts only the updates that prepareMenu() causes.
    QSignalSpy retitled(&item(), &Platform::StatusItem::rowChanged);
    item().prepareMenu();
    EXPECT_EQ(title(AppDelegate::kHideRow), "Show Notch");
    EXPECT_EQ(retitled.count(), 1);
    item().prepareMenu();
    EXPECT_EQ(retitled.count(), 1) << "no change, no update for the panel";
    // Hiding and showing go through the preference alone and call no target.
    EXPECT_TRUE(targets.calls.isEmpty());
}

// The icon is drawn when a tray first asks for it: each size it offers (what a panel's
// icon pixmaps list) comes at that size, drawn and not blank.
TEST_F(StatusMenu, IconOffersEverySizeDrawnWhenAsked)
{
    delegate.setupStatusItem();
    const QIcon icon = item().icon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    ASSERT_EQ(sizes.size(), 6);
    for (const QSize& size : sizes) {
        const QImage image = icon.pixmap(size).toImage();
        EXPECT_EQ(image.size(), size);
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) == 255;
        }
        // The bar grows with the size: a 16 by 16 image would need at least 17 fully opaque
        // pixels.
        EXPECT_GT(opaque, size.width()) << size.width();
    }
}

TEST_F(StatusMenu, ActionsReachTheirTargets)
{
    delegate.setupStatusItem();
    // Hidden after the setup, so the next pick has something to undo.
    prefs.setNotchHidden(true);
    EXPECT_TRUE(pick("Open Notch"));
    EXPECT_FALSE(prefs.notchHidden()) << "opening the notch shows it again";
    EXPECT_EQ(title(AppDelegate::kHideRow), "Hide Notch");
    EXPECT_TRUE(pick("Quick Search (Ctrl Ctrl)"));
    EXPECT_TRUE(pick("Ask by Voice"));
    EXPECT_FALSE(pick("Check for Updates…")) << "a disabled row does nothing";
    // pick() skips separators, so the empty id is passed to choose() directly.
    EXPECT_FALSE(item().choose(QString())) << "nor does a divider";
    // The whole list is compared, so this also proves that the two refused choices recorded
    // nothing.
    EXPECT_EQ(targets.calls, (QStringList{"open:music", "search", "listen"}));
}

TEST_F(StatusMenu, SettingsWindowIsMadeOnceAndSwitchesTabs)
{
    delegate.setupStatusItem();
    const struct {
        const char* title;
        ControlCenterTab tab;
    } steps[] = {
        {"Settings…", ControlCenterTab::general},
        {"Playground…", ControlCenterTab::playground},
        {"Send Feedback…", ControlCenterTab::feedback},
    };
    QQuickView* first = nullptr;
    for (const auto& step : steps) {
        EXPECT_TRUE(pick(step.title));
        QQuickView* window = delegate.controlCenter();
        ASSERT_NE(window, nullptr);
        // Only the first pass sees the default size. It then resizes the window, and the checks
        // below hold every pass to 700 by 540.
        if (!first) {
            first = window;
            EXPECT_EQ(window->size(), QSize(720, 560));
            EXPECT_EQ(window->title(), "Quillmere");
            ASSERT_EQ(window->status(), QQuickView::Ready);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
            // As a person would: the platform confirms the new size before the window closes.
            window->resize(700, 540);
            // Lets the pending resize events be handled before the size is read and the window
            // closed.
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(window, first);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->size(), QSize(700, 540)) << "kept from the previous showing";
        EXPECT_EQ(parts.model.tab(), step.tab);
        // The sidebar shows the tab selected.
        const auto* sidebar = window->rootObject()->findChild<QObject*>("tabList");
        ASSERT_NE(sidebar, nullptr);
        // Compares the selected row with the tab's position in allCases(), so the sidebar must
        // list the tabs in that order.
        EXPECT_EQ(sidebar->property("currentIndex").toInt(), ControlCenterTabs::allCases().indexOf(step.tab));
        // Closing must hide the window and not destroy it: the next pass expects the same pointer
        // and size back.
        window->close();
        EXPECT_FALSE(window->isVisible());
    }
}

TEST(ControlCenterTabs, TitlesMatchExactly)
{
    EXPECT_EQ(ControlCenterModel(nullptr).tabTitles(),
              (QStringList{"General", "Permissions", "Agents", "Feedback", "Playground"}));
    EXPECT_EQ(ControlCenterTabs::fromString("General"), ControlCenterTab::general);
    // Matching is by the exact title, so a difference in case alone gives no tab.
    EXPECT_EQ(ControlCenterTabs::fromString("general"), std::nullopt);
    EXPECT_EQ(ControlCenterTabs::fromString("Settings"), std::nullopt);
}

TEST(Updates, StaysOffWithoutAnUpdater)
{
    Updates updates;
    updates.start();
    EXPECT_FALSE(updates.automaticallyChecks());
    EXPECT_FALSE(updates.automaticallyDownloads());
    EXPECT_FALSE(updates.autoInstall());
    EXPECT_EQ(updates.lastChecked(), "Not checked yet");

    // autoInstall needs both switches. One Updates object runs through the cases in order: the
    // third turns checks off while downloads stay on, and autoInstall must drop from true to
    // false.
    const struct {
        bool checks, downloads, autoInstall;
    } cases[] = {{true, false, false}, {true, true, true}, {false, true, false}, {false, false, false}};
    for (const auto& c : cases) {
        updates.setAutomaticallyChecks(c.checks);
        updates.setAutomaticallyDownloads(c.downloads);
        EXPECT_EQ(updates.autoInstall(), c.autoInstall) << c.checks << c.downloads;
    }
}

} // namespace
