/*
 * Drives the real settings QML with mouse and key events and checks both what it shows and what
 * reaches the objects behind it. The fixture builds those objects on fakes, provides them to a
 * view harness and loads the view; tests then find items by object name, press them, and read back
 * preferences, key storage, mail links or files. Work that may finish later is awaited with a time
 * limit, while the rest is checked straight after the click. The last test leaves the fixture
 * aside and opens the actual settings window, to check how it closes and reopens.
 */
#include "Features/Agents/HookInstaller.h"
#include "Features/Calendar/CalendarStore.h"
#include "Features/Music/MusicController.h"
#include "Features/Windows/WindowService.h"
#include "Platform/Log.h"
#include "Platform/Updates.h"
#include "Settings/ControlCenterModel.h"
#include "Settings/FeedbackActions.h"
#include "Settings/PlaygroundActions.h"
#include "Settings/SettingsActions.h"
#include "Settings/SettingsWindow.h"

#include "FakeCalendarSource.h"
#include "FakeClock.h"
#include "FakeCrashReports.h"
#include "FakeEventMonitor.h"
#include "FakeLauncher.h"
#include "FakeScreens.h"
#include "FakeWindowManager.h"
#include "ItemTree.h"
#include "OfflineQuickSearch.h"
#include "Platform/DesktopEntries.h"
#include "TempHome.h"
#include "TempPrefs.h"
#include "ViewHarness.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QDir>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

namespace {

using Testing::findItem;

// Opacity is not passed down into a child's own value, so an item on a page that has been faded
// out still reports 1. Walking up to the root catches that. Null counts as not shown, which lets
// callers pass the result of find() directly.
bool shown(QQuickItem* item)
{
    if (!item)
        return false;
    for (QQuickItem* each = item; each; each = each->parentItem()) {
        if (!each->isVisible() || each->opacity() <= 0)
            return false;
    }
    return true;
}

// Clicks a control as a person does: scrolled into view first, then at its centre.
void press(QQuickItem* item)
{
    // A failed ASSERT in a helper leaves only the helper. The calling test runs on, so a missing
    // item shows up here and usually again in the checks that follow the press.
    ASSERT_NE(item, nullptr);
    QQuickWindow* window = item->window();
    ASSERT_NE(window, nullptr);
    for (QQuickItem* each = item->parentItem(); each; each = each->parentItem()) {
        if (each->objectName() == QLatin1String("detail")) {
            // The point is the middle of the item's left edge, measured from the top of the
            // visible area, so a y below 0 or beyond the height means it is scrolled out of sight.
            const QPointF inDetail = item->mapToItem(each, QPointF(0, item->height() / 2));
            if (inDetail.y() < 0 || inDetail.y() > each->height()) {
                const double contentY = each->property("contentY").toDouble();
                // Puts the item in the middle of the visible area. With contentY 100, y 700 and a
                // height of 560, the new contentY is 100 + 700 - 280 = 520. The lower bound of 0
                // keeps items near the top from scrolling the page past its start.
                each->setProperty("contentY", std::max(0.0, contentY + inDetail.y() - each->height() / 2));
            }
            break;
        }
    }
    // Worked out after the scrolling, since that moves the item within the scene; a position taken
    // earlier would click whatever was there before.
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(window, Qt::LeftButton, {}, centre);
}

// Holds the whole settings view with its collaborators. Members are declared in the order they
// depend on one another, because many take references to those above. The harness comes after all
// the objects it is given, so it is destroyed before them and no QML binding outlives its source.
class SettingsView : public ::testing::Test {
protected:
    SettingsView()
    {
        // Everything is provided before loadType, so that the bindings find their objects on their
        // first evaluation.
        view.provide(temp.prefs);
        // The type is named because the view asks for the Platform::Clock interface; left to
        // deduction, the object would go in as a FakeClock.
        view.provide<Platform::Clock>(clock);
        view.provide(model);
        view.provide(actions);
        view.provide(windows);
        view.provide(feedback);
        view.provide(quickSearch.search);
        view.provide(calendar);
        view.provide(music);
        view.provide(log);
        view.provide(playground);
        actions.setWindowService(&windows);
        // A load failure leaves no usable window, and a constructor can't ASSERT, so each test
        // starts by checking window and printing the view's errors.
        window = view.loadType(QStringLiteral("ControlCenterView"), {}, {0, 0});
    }

    QQuickItem* find(const QString& name) const { return findItem(view.window()->contentItem(), name); }
    bool hasText(const QString& text) const { return view.texts().contains(text); }

    // Switches the tab through the model, for tests that are not about the sidebar, and lets
    // pending events run so that the tab's items can be found afterwards.
    void select(ControlCenterTab tab)
    {
        model.setTab(tab);
        QCoreApplication::processEvents();
    }

    Testing::TempHome home;
    Testing::TempPrefs temp;
    Testing::FakeClock clock;
    // Starts out untrusted; the permissions test counts on "denied" being the first status it
    // sees.
    Testing::FakeWindowManager windowManager{false};
    WindowService windows{windowManager, clock};
    Updates updates;
    ControlCenterModel model{nullptr};
    SettingsActions actions{updates, clock, QStringLiteral(QUILLMERE_HOOK_PATH)};
    Testing::FakeScreens screens;
    Testing::FakeCrashReports crashes;
    Platform::XdgDesktopEntries entries;
    QList<QUrl> mailed;
    bool mailAccepted = true;
    // Stands in for opening the mail app. Each link is recorded before the answer is given, so a
    // refused one is counted in mailed too; mailAccepted is read at call time and can be changed
    // between two sends.
    FeedbackActions feedback{{screens, crashes, clock, entries}, [this](const QUrl& url) {
                                 mailed << url;
                                 return mailAccepted;
                             }};
    Testing::FakeLauncher launcher;
    FakeCalendarSource calendarSource;
    CalendarStore calendar{clock, entries, launcher, &calendarSource};
    Testing::FakeEventMonitor monitor;
    Testing::OfflineQuickSearch quickSearch{clock, temp.prefs, monitor};
    MusicController music{clock};
    Log log{nullptr};
    PlaygroundActions playground{temp.prefs, clock, updates, model, [] { return PlaygroundActions::Reach{}; }};
    Testing::ViewHarness view{{720, 560}, QStringLiteral("settings")};
    QQuickItem* window = nullptr;
};

// Goes through the sidebar with real clicks and, for each tab, checks the model, the page, a text
// of its own and the row's colour. The rows' object names are "tab-" plus the title, and that
// title must equal the tab's string form.
TEST_F(SettingsView, EachTabRendersFromItsSidebarRow)
{
    ASSERT_NE(window, nullptr) << view.errors().toStdString();
    struct Case {
        const char* title;
        const char* page;
        const char* text; // one text only that tab shows
    };
    const Case cases[] = {
        {"General", "generalTab", "Pages (swipe left/right in the notch)"},
        {"Permissions", "permissionsTab", "Required permissions"},
        {"Agents", "agentsTab", "Hooks not installed"},
        {"Feedback", "feedbackTab", "Send feedback"},
        {"Playground", "playgroundTab", "Coming later"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Chosen in the sidebar, as a person or an assistive tool does.
        QQuickItem* row = find(QStringLiteral("tab-") + c.title);
        ASSERT_NE(row, nullptr);
        press(row);
        EXPECT_EQ(ControlCenterTabs::toString(model.tab()), c.title);
        // The page may be loaded or faded in after the click, so its appearance is awaited rather
        // than expected at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown(find(c.page)); }, 5000));
        EXPECT_TRUE(hasText(c.text)) << view.texts().join(" | ").toStdString();
        const QImage image = view.grab(QStringLiteral("tab-") + c.title);
        // The selected row is drawn in the selection colour, the others are not.
        const QColor selected = view.pixel(image, row, {4, row->height() / 2});
        // Wide limits on single channels instead of an exact colour: strong blue with little red
        // means selected, while the other rows must have a red above 180. The sample is taken 4
        // units from the row's left edge, at half its height.
        EXPECT_GT(selected.blue(), 200);
        EXPECT_LT(selected.red(), 100);
        for (const Case& other : cases) {
            if (&other == &c)
                continue;
            QQuickItem* otherRow = find(QStringLiteral("tab-") + other.title);
            EXPECT_GT(view.pixel(image, otherRow, {4, otherRow->height() / 2}).red(), 180) << other.title;
        }
        // Exactly one tab's content at a time.
        for (const Case& other : cases) {
            if (&other != &c) {
                EXPECT_FALSE(shown(find(other.page))) << other.title;
            }
        }
    }
}

TEST_F(SettingsView, ThePermissionsAreRecheckedOnlyWhileTheWindowShows)
{
    ASSERT_NE(window, nullptr) << view.errors().toStdString();
    select(ControlCenterTab::permissions);
    QQuickItem* tab = find(QStringLiteral("permissionsTab"));
    ASSERT_NE(tab, nullptr);
    // Searched as a plain QObject, since it is looked up for its running property and need not be
    // a visual item, which is what find() returns.
    QObject* recheck = tab->findChild<QObject*>(QStringLiteral("trustRecheck"));
    ASSERT_NE(recheck, nullptr);
    ASSERT_TRUE(view.window()->isVisible());
    EXPECT_TRUE(recheck->property("running").toBool());
    // Closing the window hides it and keeps the tab loaded.
    view.window()->hide();
    // Read without waiting: running has to follow the window's visibility directly, in both
    // directions.
    EXPECT_FALSE(recheck->property("running").toBool());
    view.window()->show();
    EXPECT_TRUE(recheck->property("running").toBool());
}

// Walks through the General tab from top to bottom in one test, so that the end can check in a
// single go that all of the edits reached the preferences file.
TEST_F(SettingsView, GeneralTabEditsAndKeepsThePreferences)
{
    ASSERT_NE(window, nullptr) << view.errors().toStdString();
    select(ControlCenterTab::general);
    Prefs& prefs = temp.prefs;
    // Every switch flips the preference of its own name.
    const QStringList switches{"notchHidden",   "showOnAllDisplays", "snapEnabled",   "quickSearchEnabled",
                               "alertUnlock",   "alertBattery",      "alertCharging", "alertBluetooth",
                               "alertCapsLock", "musicGlow",         "musicTint",     "audioReactive"};
    // Remembers the value each switch was left at, for the comparison with the freshly read
    // preferences at the end.
    QVariantMap flipped;
    for (const QString& name : switches) {
        SCOPED_TRACE(name.toStdString());
        const bool before = prefs.property(name.toLatin1()).toBool();
        // The switch's object name is also the property name in Prefs, so one string finds both.
        // The value is compared with its own starting point, which keeps the loop free of
        // assumptions about defaults.
        press(find(name));
        EXPECT_EQ(prefs.property(name.toLatin1()).toBool(), !before);
        EXPECT_EQ(find(name)->property("checked").toBool(), !before);
        flipped.insert(name, !before);
    }
    // The model field saves every keystroke.
    EXPECT_EQ(find("searchModel")->property("text").toString(), "auto");
    press(find("searchModel"));
    // Selects the old text first, so the first typed key replaces "auto" instead of being added to
    // it. No Return or change of focus follows before the preference is checked.
    QTest::keyClick(view.window(), Qt::Key_A, Qt::ControlModifier);
    for (char key : std::string("gemini-x"))
        QTest::keyClick(view.window(), key);
    EXPECT_EQ(prefs.searchModel(), "gemini-x");

    // Pages: off keeps the others' order, on rebuilds the case order, the last one stays.
    prefs.setPageNames({"stats", "music", "timers"});
    press(find("page-music"));
    EXPECT_EQ(prefs.pageNames(), (QStringList{"stats", "timers"}));
    press(find("page-files"));
    EXPECT_EQ(prefs.pageNames(), (QStringList{"timers", "files", "stats"}));
    prefs.setPageNames({"files"});
    // files is the only page left, so the press must change nothing. The switch has to be read as
    // well: a click may toggle its own checked state, and it must come back to match the list.
    press(find("page-files"));
    EXPECT_EQ(prefs.pageNames(), QStringList{"files"});
    EXPECT_TRUE(find("page-files")->property("checked").toBool());

    // Labels follow the preference, whoever changed it.
    prefs.setHoverDelay(0.6);
    prefs.setWindowGap(24);
    EXPECT_EQ(find("hoverLabel")->property("text").toString(), "600 ms");
    EXPECT_EQ(find("gapLabel")->property("text").toString(), "24 pt");
    // Setting value from code does not emit moved, which the slider sends only when a person moves
    // it. The test therefore calls the signal by hand, and the preference is expected to follow.
    find("hoverDelay")->setProperty("value", 0.3);
    QMetaObject::invokeMethod(find("hoverDelay"), "moved");
    EXPECT_DOUBLE_EQ(prefs.hoverDelay(), 0.3);

    // The update switch: on turns both on; off leaves automatic checks on.
    updates.setAutomaticallyChecks(true);
    // Checking alone does not turn the switch on; it stands for installing as well, so it stays
    // off while only the checks are enabled.
    EXPECT_FALSE(find("autoInstall")->property("checked").toBool());
    press(find("autoInstall"));
    EXPECT_TRUE(updates.automaticallyDownloads());
    EXPECT_TRUE(find("updatesCaption")->property("text").toString().startsWith("Quillmere checks once a day"));
    press(find("autoInstall"));
    EXPECT_TRUE(updates.automaticallyChecks());
    EXPECT_FALSE(updates.automaticallyDownloads());
    EXPECT_TRUE(find("updatesCaption")->property("text").toString().startsWith("You'll be asked"));

    // The key rows hand the typed key to quick search, empty the field, and say a key is saved.
    QQuickItem* tavily = find("tavilyKey");
    // With an empty field there is nothing to save, and with no stored key there is nothing to
    // remove.
    EXPECT_FALSE(find("tavilySave")->isEnabled());
    EXPECT_FALSE(shown(find("tavilyRemove")));
    // Set with leading blanks and a line break, as a pasted key may have. The stored value checked
    // below is the bare "tvly-secret".
    tavily->setProperty("text", QStringLiteral("  tvly-secret\n"));
    press(find("tavilySave"));
    // Saving and removing a key may complete after the click, so the flag is awaited. The field
    // and its placeholder are read only after that.
    EXPECT_TRUE(QTest::qWaitFor([&] { return quickSearch.search.hasTavilyKey(); }, 5000));
    EXPECT_TRUE(tavily->property("text").toString().isEmpty());
    EXPECT_EQ(tavily->property("placeholderText").toString(), "Tavily key saved \u2014 paste to replace");
    EXPECT_EQ(quickSearch.secrets.items.value(QStringLiteral("tavily-key")), QStringLiteral("tvly-secret"));
    press(find("tavilyRemove"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !quickSearch.search.hasTavilyKey(); }, 5000));
    find("geminiKey")->setProperty("text", QStringLiteral("g-key"));
    press(find("geminiSave"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return quickSearch.search.hasGeminiKey(); }, 5000));
    EXPECT_EQ(find("geminiKey")->property("placeholderText").toString(), "Gemini key saved \u2014 paste to replace");

    // Everything edited is in the preferences file: a fresh Prefs (the next start) reads it.
    Platform::UserDefaults again(temp.dir.filePath(QStringLiteral("defaults.json")), temp.clock);
    MotionTuning motion;
    // Built on a second UserDefaults over the same file, so it shares no memory with prefs and can
    // only know what was written to disk.
    Prefs restarted(again, motion);
    for (auto it = flipped.cbegin(); it != flipped.cend(); ++it)
        EXPECT_EQ(restarted.property(it.key().toLatin1()), it.value()) << it.key().toStdString();
    EXPECT_EQ(restarted.searchModel(), "gemini-x");
    EXPECT_EQ(restarted.pageNames(), QStringList{"files"});
    EXPECT_DOUBLE_EQ(restarted.hoverDelay(), 0.3);
    EXPECT_DOUBLE_EQ(restarted.windowGap(), 24);
}

// Follows the hooks through installing, removing and a failed install, using the settings file in
// the temporary home. The steps build on one another: each status is the starting point of the
// next press.
TEST_F(SettingsView, AgentsTabInstallsRemovesAndShowsErrors)
{
    ASSERT_NE(window, nullptr) << view.errors().toStdString();
    select(ControlCenterTab::agents);
    auto status = [&] { return find("hooksStatus")->property("text").toString(); };
    // Returns an empty string while the line is hidden, so leftover text in an invisible item does
    // not count as a message.
    auto message = [&] {
        return shown(find("hooksMessage")) ? find("hooksMessage")->property("text").toString() : QString();
    };
    EXPECT_EQ(status(), "Hooks not installed");
    EXPECT_EQ(message(), "");
    EXPECT_FALSE(shown(find("removeHooks")));

    // The first install asks first; nothing is written until "Install".
    press(find("installHooks"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(find("confirmInstall")); }, 5000));
    // The confirmation is open at this point; the absent file shows that the first press has not
    // written anything yet.
    EXPECT_FALSE(QFile::exists(home.file(".claude/settings.json")));
    view.grab(QStringLiteral("agents-confirm"));
    press(find("confirmInstall"));
    EXPECT_EQ(message(), "Done.");
    EXPECT_EQ(status(), "Hooks installed");
    EXPECT_TRUE(HookInstaller::isInstalled());
    EXPECT_TRUE(shown(find("removeHooks")));
    EXPECT_TRUE(shown(find("reinstallHooks")));
    EXPECT_FALSE(shown(find("installHooks")));
    view.grab(QStringLiteral("agents-installed"));

    press(find("removeHooks"));
    EXPECT_EQ(message(), "Done.");
    EXPECT_EQ(status(), "Hooks not installed");
    EXPECT_FALSE(HookInstaller::isInstalled());

    // A settings file that is no object: the error's text, and a fresh reading of the file.
    ASSERT_TRUE(Testing::writeAll(home.file(".claude/settings.json"), "[\"quillmere-hook\"]"));
    // The install button is still there because the tab has not read the changed file yet: its
    // status dates from the removal above.
    press(find("installHooks"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(find("confirmInstall")); }, 5000));
    press(find("confirmInstall"));
    EXPECT_EQ(message(), "~/.claude/settings.json isn't a JSON object");
    // The install failed, yet the status changes from "Hooks not installed" to "Hooks installed".
    // The array written above contains the hook's name, and that is enough for the status. The
    // change also proves that the file was read again after the error.
    EXPECT_EQ(status(), "Hooks installed");
    view.grab(QStringLiteral("agents-error"));

    // The caption and the example name the configured port, without grouping.
    temp.prefs.setAgentPort(47821);
    // 47821 must appear as plain digits in both texts; a locale's grouping would turn it into
    // something like 47,821 and break the address.
    EXPECT_EQ(find("serverCaption")->property("text").toString(),
              "Server: http://127.0.0.1:47821 · token in ~/.quillmere/token");
    EXPECT_TRUE(find("exampleCommand")->property("text").toString().endsWith("http://127.0.0.1:47821/event"));

    // Leaving the tab and coming back starts without a message.
    select(ControlCenterTab::general);
    select(ControlCenterTab::agents);
    EXPECT_EQ(message(), "");
}

TEST_F(SettingsView, PermissionsFollowTheWindowManagerWhileShown)
{
    ASSERT_NE(window, nullptr) << view.errors().toStdString();
    select(ControlCenterTab::permissions);
    QQuickItem* row = find("accessibility");
    ASSERT_NE(row, nullptr);
    // Looks for the button by its label among the row's direct children, as it is not searched for
    // by object name. No such child counts as not shown.
    auto grantShown = [&] {
        for (QQuickItem* child : row->childItems()) {
            if (child->property("text").toString() == "Grant…")
                return shown(child);
        }
        return false;
    };
    EXPECT_TRUE(grantShown());
    EXPECT_EQ(row->property("status").toString(), "denied");
    // Its "Grant…" explains what Linux needs instead of asking anyone.
    for (QQuickItem* child : row->childItems()) {
        if (child->property("text").toString() == "Grant…")
            press(child);
    }
    EXPECT_TRUE(shown(find("accessibilityHint")));
    view.grab(QStringLiteral("permissions-missing"));

    windowManager.setTrusted(true);
    // The window manager is polled while the tab shows, so the new status is awaited. The
    // calendar's changes further down are expected at once when access is denied.
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->property("status").toString() == "granted"; }, 5000));
    EXPECT_FALSE(grantShown());
    // The calendar row follows whether a calendar can be read; "Grant…" says where to add one.
    QQuickItem* calendarRow = find("calendar");
    EXPECT_EQ(calendarRow->property("status").toString(), "granted");
    calendarSource.setAccess(Platform::CalendarAccess::Denied);
    EXPECT_EQ(calendarRow->property("status").toString(), "denied");
    // Created just before the press, so the count covers that press alone and one click must ask
    // exactly once.
    QSignalSpy asked(&calendar, &CalendarStore::accessRequested);
    for (QQuickItem* child : calendarRow->childItems()) {
        if (child->property("text").toString() == "Grant…")
            press(child);
    }
    EXPECT_EQ(asked.count(), 1);
    EXPECT_TRUE(shown(find("calendarHint")));
    calendarSource.setAccess(Platform::CalendarAccess::FullAccess);
    EXPECT_TRUE(QTest::qWaitFor([&] { return calendarRow->property("status").toString() == "granted"; }, 5000));
    // The hint was opened by the press above and has to go away by itself once access is granted.
    EXPECT_FALSE(shown(find("calendarHint")));
    EXPECT_EQ(find("automation")->property("status").toString(), "unknown");
    view.grab(QStringLiteral("permissions-granted"));
    // Trust can also be withdrawn while the tab is open, so the row has to go back from granted to
    // denied.
    windowManager.setTrusted(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->property("status").toString() == "denied"; }, 5000));
}

TEST_F(SettingsView, FeedbackTabSendsTheNoteByMail)
{
    ASSERT_NE(window, nullptr) << view.errors().toStdString();
    select(ControlCenterTab::feedback);
    QQuickItem* message = find("message");
    QQuickItem* send = find("send");
    ASSERT_NE(message, nullptr);
    // Idea is picked first, and its placeholder shows in the empty editor.
    EXPECT_TRUE(find("kind-Idea")->property("checked").toBool());
    EXPECT_EQ(find("placeholder")->property("text").toString(), "What should the notch do next?");
    // Blanks, tabs and line breaks alone count as an empty note, so sending stays disabled.
    message->setProperty("text", " \n  \t");
    EXPECT_FALSE(send->isEnabled());

    // The blanks around the note serve two checks: the mail's body has them trimmed, while the
    // editor still holds the text as typed at the end of the test.
    message->setProperty("text", "  More pages, please \n");
    EXPECT_FALSE(shown(find("placeholder")));
    ASSERT_TRUE(send->isEnabled());
    press(send);
    ASSERT_EQ(mailed.size(), 1);
    const QUrlQuery query(mailed[0]);
    // FullyDecoded undoes the percent-encoding of the link, so that blanks, line breaks and the
    // dashes in the body compare as plain text.
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), "Quillmere idea (v" + Feedback::appVersion() + ")");
    EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded),
              "More pages, please\n\n— Diagnostics —\n" + feedback.diagnostics());
    EXPECT_EQ(find("resultText")->property("text").toString(),
              "Your email app opened with the note ready. Hit send there and it's on its way.");
    view.grab(QStringLiteral("feedback-sent"));

    // Without diagnostics the summary is neither shown nor attached.
    press(find("includeDiagnostics"));
    EXPECT_FALSE(shown(find("diagnosticsDetails")));
    // From here the mail app refuses. The link is still recorded, so mailed grows to 2 and its
    // body can be checked along with the failure text.
    mailAccepted = false;
    press(send);
    ASSERT_EQ(mailed.size(), 2);
    EXPECT_EQ(QUrlQuery(mailed[1]).queryItemValue("body", QUrl::FullyDecoded), "More pages, please");
    EXPECT_EQ(find("resultText")->property("text").toString(),
              "No email app is set up. Copy the address above, or use the feedback page.");
    view.grab(QStringLiteral("feedback-failed"));
    // Another kind clears the result line; the note stays.
    press(find("kind-Bug"));
    EXPECT_FALSE(shown(find("result")));
    EXPECT_EQ(message->property("text").toString(), "  More pages, please \n");
}

} // namespace

namespace {

// Uses the real window instead of the fixture's harness view; the harness only supplies the QML
// engine and the provided objects. It is declared before the window, so the window goes first and
// never outlives its engine.
TEST(SettingsWindowTest, HidesOnCloseAndKeepsItsTab)
{
    Testing::TempPrefs temp;
    Testing::FakeClock clock;
    Testing::FakeWindowManager windowManager;
    WindowService windows{windowManager, clock};
    Updates updates;
    ControlCenterModel model{nullptr};
    SettingsActions actions{updates, clock};
    Testing::ViewHarness harness;
    harness.provide(temp.prefs);
    harness.provide(model);
    harness.provide(actions);
    harness.provide(windows);
    SettingsWindow window(model, harness.engine());
    window.show(ControlCenterTab::agents);
    QQuickView* view = window.view();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    EXPECT_EQ(view->size(), QSize(720, 560));
    EXPECT_EQ(view->minimumSize(), QSize(680, 520));
    // first() on an empty list would be invalid, but the streamed message is evaluated only when
    // the assertion fails, that is, when there is an error to show.
    ASSERT_TRUE(view->errors().isEmpty()) << view->errors().first().toString().toStdString();
    // Closing must hide the view without deleting it: the same pointer is used right after this
    // and compared again once the window is back.
    view->close();
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(model.tab(), ControlCenterTab::agents);
    // Shown again, it is the same window, on the tab it is asked for.
    window.show(ControlCenterTab::general);
    EXPECT_EQ(window.view(), view);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(model.tab(), ControlCenterTab::general);
}

} // namespace
