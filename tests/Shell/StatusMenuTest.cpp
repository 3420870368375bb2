#include "ShellFixtures.h"

#include "Base/Prefs.h"
#include "Platform/Updates.h"
#include "Settings/ControlCenterModel.h"
#include "Shell/AppDelegate.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QTest>

namespace {

// One row as "title|shortcut|enabled", or "-" for a separator.
QStringList rows(const QMenu& menu)
{
    QStringList out;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator())
            out << "-";
        else
            out << action->text() + "|" + action->shortcut().toString() + "|" + (action->isEnabled() ? "on" : "off");
    }
    return out;
}

// The most opaque pixel of the status icon: a dimmed icon has none fully opaque.
int iconOpacity(const QSystemTrayIcon& icon)
{
    const QImage image = icon.icon().pixmap(32).toImage();
    int most = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            most = std::max(most, qAlpha(image.pixel(x, y)));
    }
    return most;
}

class StatusMenu : public ::testing::Test {
protected:
    QAction* item(const QString& title)
    {
        for (QAction* action : delegate.menu()->actions()) {
            if (action->text() == title)
                return action;
        }
        ADD_FAILURE() << "no menu item " << title.toStdString();
        return nullptr;
    }

    Testing::ShellParts parts;
    Testing::RecordingTargets& targets = parts.targets;
    Prefs& prefs = parts.prefs;
    const std::unique_ptr<AppDelegate> made = parts.delegate();
    AppDelegate& delegate = *made;
};

TEST_F(StatusMenu, HasTheRowsInOrder)
{
    delegate.setupStatusItem();
    ASSERT_NE(delegate.menu(), nullptr);
    EXPECT_EQ(rows(*delegate.menu()),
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
    for (const QAction* action : delegate.menu()->actions()) {
        const QString drawn = action->text() + QLatin1Char('|') + action->shortcut().toString(QKeySequence::NativeText);
        EXPECT_FALSE(drawn.contains(QRegularExpression(QStringLiteral("[\u2318\u2303\u2325\u21E7\u238B]"))))
            << drawn.toStdString();
    }
    EXPECT_EQ(delegate.hideItem(), delegate.menu()->actions().at(2));
    EXPECT_EQ(delegate.statusItem()->contextMenu(), delegate.menu());
}

TEST_F(StatusMenu, HideItemFollowsThePreference)
{
    prefs.setNotchHidden(true);
    delegate.setupStatusItem();
    EXPECT_EQ(delegate.hideItem()->text(), "Show Notch");
    EXPECT_LT(iconOpacity(*delegate.statusItem()), 128) << "looks disabled while hidden";

    item("Show Notch")->trigger();
    EXPECT_FALSE(prefs.notchHidden());
    EXPECT_EQ(delegate.hideItem()->text(), "Hide Notch");
    EXPECT_EQ(iconOpacity(*delegate.statusItem()), 255);

    // Changed elsewhere: the title catches up when the menu opens.
    prefs.setNotchHidden(true);
    emit delegate.menu()->aboutToShow();
    EXPECT_EQ(delegate.hideItem()->text(), "Show Notch");
    EXPECT_TRUE(targets.calls.isEmpty());
}

TEST_F(StatusMenu, ActionsReachTheirTargets)
{
    delegate.setupStatusItem();
    prefs.setNotchHidden(true);
    item("Open Notch")->trigger();
    EXPECT_FALSE(prefs.notchHidden()) << "opening the notch shows it again";
    EXPECT_EQ(delegate.hideItem()->text(), "Hide Notch");
    item("Quick Search (Ctrl Ctrl)")->trigger();
    item("Ask by Voice")->trigger();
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
        item(step.title)->trigger();
        QQuickView* window = delegate.controlCenter();
        ASSERT_NE(window, nullptr);
        if (!first) {
            first = window;
            EXPECT_EQ(window->size(), QSize(720, 560));
            EXPECT_EQ(window->title(), "Quillmere");
            ASSERT_EQ(window->status(), QQuickView::Ready);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
            // As a person would: the platform confirms the new size before the window closes.
            window->resize(700, 540);
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(window, first);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->size(), QSize(700, 540)) << "kept from the previous showing";
        EXPECT_EQ(parts.model.tab(), step.tab);
        // The sidebar shows the tab selected.
        const auto* sidebar = window->rootObject()->findChild<QObject*>("tabList");
        ASSERT_NE(sidebar, nullptr);
        EXPECT_EQ(sidebar->property("currentIndex").toInt(), ControlCenterTabs::allCases().indexOf(step.tab));
        window->close();
        EXPECT_FALSE(window->isVisible());
    }
}

TEST(ControlCenterTabs, TitlesMatchExactly)
{
    EXPECT_EQ(ControlCenterModel(nullptr).tabTitles(),
              (QStringList{"General", "Permissions", "Agents", "Feedback", "Playground"}));
    EXPECT_EQ(ControlCenterTabs::fromString("General"), ControlCenterTab::general);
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
