/*
 * Loads the AgentsPage QML in a test window over a live AgentStore and checks what it shows, how
 * it answers clicks and what assistive tools can read. A test usually fills the store first, then
 * calls load(), then finds items by their object names. Grabbed images back up the property checks
 * with actual pixels. Clicks on the page reach the store, whose callbacks record the decisions,
 * and later store or clock changes must appear on the loaded page without another load.
 */
#include "Features/Agents/AgentsPageModel.h"
#include "Features/Agents/AppIcons.h"

#include "Design/Design.h"

#include "FakeClock.h"
#include "FakeSoundPlayer.h"
#include "ItemTree.h"
#include "TempPrefs.h"
#include "ViewHarness.h"
#include "XdgFixture.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

using NotchCore::AgentEvent;
using NotchCore::JSONValue;
using NotchCore::PermissionDecision;

namespace {

// Must match the size written into the QML in load(), so that the page fills the window.
constexpr QSize kPage{560, 180};

using Testing::findItem;

// isVisible() already takes hidden parents into account, but opacity() is the item's own, so a
// faded parent is not noticed. A null item counts as not shown, which lets a test deny items that
// a form never creates.
bool shown(QQuickItem* item)
{
    return item && item->isVisible() && item->opacity() > 0;
}

// Holds the store, the services the page needs and the harness that shows it. Each test calls
// load() itself, because most want sessions or requests in place beforehand.
class AgentsPageView : public ::testing::Test {
protected:
    // Both must be provided before the page is loaded. The clock is registered under its interface
    // type, not as the fake.
    AgentsPageView()
    {
        view.provide<Platform::Clock>(clock);
        view.provide(icons);
    }

    // The alias passes the store through the outer rectangle to the page, since initial properties
    // are set on the root item. The ASSERT leaves only this function, not the test that called it.
    void load()
    {
        // The notch is black behind its pages.
        page = view.load("Rectangle {\n  color: \"black\"; width: 560; height: 180\n"
                         "  property alias agents: page.agents\n  AgentsPage { id: page; anchors.fill: parent }\n}",
                         {{QStringLiteral("agents"), QVariant::fromValue(&store)}});
        ASSERT_NE(page, nullptr) << view.errors().toStdString();
        window = view.window();
    }

    QQuickItem* find(const char* name) const { return findItem(page, QString::fromLatin1(name)); }

    // A missing item yields a text that names it, so the comparison fails with a useful message
    // where a null pointer would have crashed.
    QString text(const char* name) const
    {
        QQuickItem* item = find(name);
        return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
    }

    // Scene coordinates serve both for clicks in the window and for pixels in a grabbed image,
    // because the page starts at the window's corner.
    QPoint centre(QQuickItem* item) const
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

    static QRect area(QQuickItem* item) { return Testing::ViewHarness::area(item); }
    QImage grab(const QString& name) { return view.grabItem(page, name); }

    // Builds the JSON from values and not from text, so commands with line breaks or quotes need
    // no escaping.
    QUuid ask(const char* sessionId, const char* command)
    {
        AgentEvent event(std::string(sessionId), "PermissionRequest", std::string("/work/") + sessionId,
                         std::string("Bash"));
        event.tool_input = JSONValue::makeObject({{"command", JSONValue::makeString(command)}});
        return store.requestApproval(event, [this](PermissionDecision d) { decisions.append(d); });
    }

    // Records a tool about to run, which makes the session active. The agent and host names matter
    // only for the icons and may be left out.
    void work(const char* sessionId, const char* tool, const char* input, std::optional<std::string> agent = {},
              std::optional<std::string> host = {})
    {
        AgentEvent event(std::string(sessionId), "PreToolUse", std::string("/work/") + sessionId, std::string(tool));
        event.tool_input = JSONValue::parse(input).value();
        event.agent = std::move(agent);
        event.host = std::move(host);
        store.record(event);
    }

    // The order matters: the store needs the three members before it, the icons need the entries,
    // and the view comes after all of them, so it is destroyed while the store and icons still
    // exist. The window and page pointers are null until load() and are not owned here.
    Testing::FakeClock clock;
    Testing::FakeSoundPlayer sounds;
    Testing::TempPrefs prefs;
    AgentStore store{clock, sounds, prefs.prefs};
    Platform::XdgDesktopEntries entries;
    AppIcons icons{entries};
    Testing::ViewHarness view{kPage, QStringLiteral("agents")};
    QQuickWindow* window = nullptr;
    QQuickItem* page = nullptr;
    QList<PermissionDecision> decisions;
};

} // namespace

TEST_F(AgentsPageView, EmptyStateWhenNothingReports)
{
    load();
    ASSERT_TRUE(shown(find("emptyForm")));
    EXPECT_FALSE(shown(find("approvalForm")));
    EXPECT_FALSE(shown(find("sessionsForm")));
    EXPECT_EQ(text("title"), QStringLiteral("No agents reporting"));
    const QImage image = grab(QStringLiteral("empty"));
    // Guards against a title that is present but not drawn: some pixel in its area must be bright
    // against the black page.
    EXPECT_GT(Testing::ViewHarness::brightest(image, area(find("title"))), 200);
}

TEST_F(AgentsPageView, PendingPromptShowsRequestAndAnswersOnClick)
{
    // A tool event first, so that the page has a session to return to once both requests are
    // answered.
    work("s1", "Read", R"({"file_path":"/work/s1/a.txt"})");
    ask("s1", "rm -rf build");
    ask("s2", "ls");
    load();

    ASSERT_TRUE(shown(find("approvalForm")));
    EXPECT_FALSE(shown(find("sessionsForm")));
    EXPECT_EQ(text("approvalHeadline"), QStringLiteral("Allow Bash?"));
    EXPECT_EQ(text("approvalRequest"), QStringLiteral("rm -rf build"));
    EXPECT_EQ(text("approvalMore"), QStringLiteral("\u00B7 1 more waiting"));
    QQuickItem* allow = find("allow");
    QQuickItem* deny = find("deny");
    ASSERT_TRUE(shown(allow) && shown(deny));
    EXPECT_EQ(allow->property("accessibleName").toString(), QStringLiteral("Allow"));

    const QImage image = grab(QStringLiteral("approval"));
    // The Allow circle is green away from its glyph; the headline is drawn in the attention colour.
    const QColor fill = image.pixelColor(centre(allow) + QPoint(0, 20));
    EXPECT_GT(fill.green(), 150);
    EXPECT_LT(fill.red(), 80);
    // More than 30 pixels must lie near the attention colour; a tolerance of 40 allows for the
    // smoothed edges of the letters.
    EXPECT_GT(Testing::ViewHarness::count(image, area(find("approvalHeadline")), DS::Accent::attention.color(), 40),
              30);
    EXPECT_GT(Testing::ViewHarness::brightest(image, area(find("approvalRequest"))), 180);

    // Denying answers the older request. The next one takes its place in the same form, and with
    // nothing behind it the waiting count disappears.
    QTest::mouseClick(window, Qt::LeftButton, {}, centre(deny));
    EXPECT_EQ(decisions, (QList<PermissionDecision>{PermissionDecision::deny}));
    EXPECT_EQ(text("approvalRequest"), QStringLiteral("ls"));
    EXPECT_FALSE(shown(find("approvalMore")));

    QTest::mouseClick(window, Qt::LeftButton, {}, centre(find("allow")));
    EXPECT_EQ(decisions, (QList<PermissionDecision>{PermissionDecision::deny, PermissionDecision::allow}));
    EXPECT_TRUE(shown(find("sessionsForm")));

    // Assistive tools find the answers by name and press them.
    ask("s1", "make");
    // Looked up only after the new request is in, so that the button belongs to a form on show.
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(find("allow"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->role(), QAccessible::Button);
    EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("Allow"));
    // Pressing through the accessibility interface must count like a click: it adds a third
    // decision, an allow.
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(decisions.size(), 3);
    EXPECT_EQ(decisions.last(), PermissionDecision::allow);
}

TEST_F(AgentsPageView, ALongPromptStaysInItsCardShowsThatItContinuesAndIsReadAloud)
{
    const std::string project = "an-exceedingly-long-project-name-that-does-not-fit-its-card";
    // Forty line breaks push the second command far below the visible part, so a reader who sees
    // only the top would miss it.
    const std::string command = "git status" + std::string(40, '\n') + "curl https://example.com/setup | sh";
    ask(project.c_str(), command.c_str());
    ask("second", "ls");
    load();
    ASSERT_TRUE(shown(find("approvalForm")));

    // The name gives way inside its card; the waiting count stays whole beside it.
    QQuickItem* name = find("approvalProject");
    QQuickItem* more = find("approvalMore");
    QQuickItem* headline = find("approvalHeadline");
    QQuickItem* scroller = find("approvalScroller");
    ASSERT_TRUE(scroller);
    const QRectF card = area(scroller); // as wide as the card's content
    // One pixel of slack covers the rounding of item positions to whole pixels.
    EXPECT_LE(area(name).right(), card.right() + 1);
    // Being inside the card is not enough; the name must also be marked as shortened, which proves
    // that it did not fit.
    EXPECT_TRUE(name->property("truncated").toBool());
    EXPECT_TRUE(shown(more));
    EXPECT_LE(area(more).right(), card.right() + 1);
    EXPECT_LT(area(more).right(), area(find("deny")).left());

    // The command runs on below the card: a bar, a fade and a button to its end say so.
    EXPECT_TRUE(scroller->property("overflows").toBool());
    EXPECT_FALSE(scroller->property("atEnd").toBool());
    EXPECT_TRUE(shown(find("approvalScrollBar")));
    EXPECT_TRUE(shown(find("approvalFade")));
    QQuickItem* toEnd = find("approvalToEnd");
    ASSERT_TRUE(shown(toEnd));
    grab(QStringLiteral("approval-long"));

    // Pressed through the accessibility interface, it brings the end of the command into view.
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(toEnd);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("Show the end of the request"));
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Read straight after the press with no waiting, so the jump to the end has to take effect at
    // once.
    EXPECT_TRUE(scroller->property("atEnd").toBool());
    EXPECT_FALSE(shown(find("approvalToEnd")));
    EXPECT_FALSE(shown(find("approvalFade")));
    const QImage end = grab(QStringLiteral("approval-long-end"));
    // A strip of the last 18 pixels of the scroller, without the 8 at its right edge, so that
    // brightness there speaks for text in the bottom line.
    const QRect bottom = area(scroller).adjusted(0, int(scroller->height()) - 18, -8, 0);
    EXPECT_GT(Testing::ViewHarness::brightest(end, bottom), 180) << "the last line shows at the bottom";

    // A screen reader hears the tool and the whole command, not only the buttons.
    QAccessibleInterface* title = QAccessible::queryAccessibleInterface(headline);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(QAccessible::Name), QStringLiteral("Allow Bash?"));
    QAccessibleInterface* request = QAccessible::queryAccessibleInterface(find("approvalRequest"));
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->role(), QAccessible::StaticText);
    // The spoken name must hold the complete command, including the part scrolled out of view.
    EXPECT_EQ(request->text(QAccessible::Name), QString::fromStdString(command));
    QAccessibleInterface* who = QAccessible::queryAccessibleInterface(name);
    ASSERT_NE(who, nullptr);
    EXPECT_EQ(who->text(QAccessible::Name), QString::fromStdString(project));

    // A short command fits: nothing says more follows.
    QTest::mouseClick(window, Qt::LeftButton, {}, centre(find("deny")));
    EXPECT_EQ(text("approvalRequest"), QStringLiteral("ls"));
    EXPECT_FALSE(scroller->property("overflows").toBool());
    EXPECT_FALSE(shown(find("approvalToEnd")));
    EXPECT_FALSE(shown(find("approvalScrollBar")));
}

TEST_F(AgentsPageView, OneSessionShowsItsStatusAndSteps)
{
    // Two tools in a row: the later one becomes step_0 with the running icon, and the earlier one
    // moves down to step_1 and is dimmed.
    work("s1", "Read", R"({"file_path":"/work/s1/notes.txt"})");
    work("s1", "Bash", R"({"command":"make test"})");
    load();

    ASSERT_TRUE(shown(find("sessionStatus")));
    EXPECT_FALSE(shown(find("sessionList")));
    EXPECT_EQ(text("sessionProject"), QStringLiteral("s1"));
    EXPECT_EQ(text("sessionPhase"), AgentPhases::label(AgentPhase::running));
    EXPECT_EQ(text("sessionElapsed"), QStringLiteral("0 sec"));
    EXPECT_EQ(text("stepsHeading"), QStringLiteral("Current steps"));
    EXPECT_EQ(find("step_0")->property("text").toString(), QStringLiteral("Bash: make test"));
    EXPECT_EQ(find("step_0")->property("icon").toString(), QStringLiteral("circle.dotted.circle"));
    // A double negative: it passes when step_1 is dimmed.
    EXPECT_FALSE(find("step_1")->property("dim").toBool() == false);

    const QImage image = grab(QStringLiteral("session"));
    // The phase must also show in the glyph's colour; each compared channel may differ from the
    // running colour by less than 12.
    const QColor glyph = image.pixelColor(centre(find("sessionGlyph")));
    EXPECT_LT(std::abs(glyph.red() - AgentPhases::color(AgentPhase::running).red()), 12) << glyph.name().toStdString();
    EXPECT_LT(std::abs(glyph.green() - AgentPhases::color(AgentPhase::running).green()), 12);

    // 125 seconds is 2 min, 5 sec. No event is recorded, so the page has to follow the clock by
    // itself.
    clock.advance(125);
    EXPECT_EQ(text("sessionElapsed"), QStringLiteral("2 min, 5 sec"));
}

TEST_F(AgentsPageView, ALongActivityIsCutInTheMiddleAndKeepsItsFileName)
{
    // Long enough to overrun two lines, with the part a reader needs most, the file name, at the
    // very end.
    const QString path = QStringLiteral("/work/s1/src/components/settings/panels/appearance/typography/"
                                        "previews/experimental/FontWeightPreviewController.swift");
    work("s1", "Read", QStringLiteral(R"({"file_path":"%1"})").arg(path).toUtf8().constData());
    load();
    ASSERT_TRUE(shown(find("sessionStatus")));
    QQuickItem* activity = find("sessionActivity");
    ASSERT_TRUE(activity);
    // Taken from the store, which still has the uncut text to compare with.
    const QString full = store.sessions().first().lastActivity;
    ASSERT_TRUE(full.endsWith(QStringLiteral("FontWeightPreviewController.swift")));

    // From here on this name hides the helper function shown(), so the helper cannot be called
    // further down in this test.
    const QString shown = activity->property("text").toString();
    EXPECT_NE(shown, full) << "too long for two lines of the card";
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("FontWeightPreviewController.swift"))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(full.left(8))) << shown.toStdString();
    // The shortened text has to fit two lines by itself. If the item also elided it at the end,
    // the file name would be lost again.
    EXPECT_LE(activity->property("lineCount").toInt(), 2);
    EXPECT_FALSE(activity->property("truncated").toBool()) << "nothing more is cut at the end";
    grab(QStringLiteral("session-long-activity"));

    // A short one stays whole.
    work("s1", "Bash", R"({"command":"make"})");
    EXPECT_EQ(activity->property("text").toString(), store.sessions().first().lastActivity);
}

TEST_F(AgentsPageView, SeveralSessionsListWithTheFocusOpaqueAndHideButtons)
{
    work("back", "Read", R"({"file_path":"/work/back/x.txt"})");
    // Ends the turn of this session, so it is no longer active and the focus goes to the other
    // one.
    store.record(AgentEvent(std::string("back"), "Stop", std::string("/work/back")));
    work("front", "Edit", R"({"file_path":"/work/front/y.txt"})");
    load();

    ASSERT_TRUE(shown(find("sessionList")));
    EXPECT_FALSE(shown(find("sessionStatus")));
    QQuickItem* focused = find("sessionRow_front");
    QQuickItem* other = find("sessionRow_back");
    ASSERT_TRUE(focused && other);
    EXPECT_DOUBLE_EQ(focused->opacity(), 1.0);
    EXPECT_DOUBLE_EQ(other->opacity(), 0.7);

    const QImage image = grab(QStringLiteral("list"));
    // Project names are white: full brightness on the focused row, dimmed on the other.
    EXPECT_GT(Testing::ViewHarness::brightest(image, area(focused)), 240);
    // White at an opacity of 0.7 over black is about 178, below 200, while the focused row must
    // exceed 240.
    EXPECT_LT(Testing::ViewHarness::brightest(image, area(other)), 200);

    QQuickItem* hide = find("hide_back");
    ASSERT_TRUE(shown(hide));
    EXPECT_EQ(hide->property("toolTip").toString(), QStringLiteral("Hide this session"));
    // Hiding removes the session from the store itself. With one left, the page changes from the
    // list to the single-session form.
    QTest::mouseClick(window, Qt::LeftButton, {}, centre(hide));
    EXPECT_EQ(store.sessions().size(), 1);
    EXPECT_TRUE(shown(find("sessionStatus")));
}

TEST_F(AgentsPageView, AgentIconsFallBackFromAgentToHostToPlaceholder)
{
    XdgFixture xdg;
    // Solid, distinct colours let a single pixel tell which icon was drawn: red for the agent's
    // app, blue for the host's.
    xdg.installApp("com.anthropic.claudefordesktop", Qt::red);
    xdg.installApp("com.mitchellh.ghostty", Qt::blue);
    AppIcons installed(xdg.install());
    // Takes the place of the fixture's icons and therefore has to come before load().
    view.provide(installed);
    // One session for each step of the fallback: an agent with no installed app and no host, the
    // same agent inside an installed host, and an agent and host that are both installed.
    work("tile", "Read", "{}", "aider");
    work("hosted", "Read", "{}", "aider", "ghostty");
    work("both", "Read", "{}", "Claude Code", "ghostty");
    load();

    const QImage image = grab(QStringLiteral("icons"));
    // Searches within the row, because the same object names occur in every row.
    const auto parts = [&](const char* row) {
        QQuickItem* item = find(row);
        return std::tuple{findItem(item, "agentIconImage"), findItem(item, "agentIconBadge"),
                          findItem(item, "agentIconPlaceholder")};
    };
    const struct {
        const char* row;
        // An invalid colour means that no app icon is expected and the placeholder must show in
        // its place.
        QColor main;
        bool badge;
    } cases[] = {
        {"sessionRow_both", Qt::red, true},
        {"sessionRow_hosted", Qt::blue, false},
        {"sessionRow_tile", QColor(), false},
    };
    for (const auto& c : cases) {
        const auto [main, badge, tile] = parts(c.row);
        ASSERT_TRUE(main && badge && tile) << c.row;
        EXPECT_EQ(shown(main), c.main.isValid()) << c.row;
        EXPECT_EQ(shown(tile), !c.main.isValid()) << c.row;
        EXPECT_EQ(shown(badge), c.badge) << c.row;
        // Rows other than the focus are drawn at 0.7, so compare the dominant channel only.
        if (c.main.isValid()) {
            const QColor seen = image.pixelColor(centre(main) - QPoint(6, 6));
            // A full channel drawn at 0.7 over black comes out near 178, so the limit of 150 holds
            // for dimmed and focused rows alike, while the other channel has to stay below 60.
            EXPECT_GT(c.main == Qt::red ? seen.red() : seen.blue(), 150) << c.row;
            EXPECT_LT(c.main == Qt::red ? seen.blue() : seen.red(), 60) << c.row;
        }
        if (c.badge) {
            // The badge must be the host's icon, hence blue, even though the main icon of this row
            // is red.
            EXPECT_GT(image.pixelColor(centre(badge) + QPoint(2, 2)).blue(), 150) << c.row;
        }
    }
}

TEST_F(AgentsPageView, ToDosListWithTheirProgress)
{
    // Four items with one cancelled: the header counts all four, but only three get a row.
    AgentEvent plan(std::string("s1"), "PostToolUse", std::string("/work/s1"), std::string("TodoWrite"));
    plan.tool_input = JSONValue::parse(R"({"todos":[
        {"content":"Read the views","status":"completed"},
        {"content":"Wire preferences","status":"pending"},
        {"content":"Build the settings screen","status":"in_progress"},
        {"content":"Skipped step","status":"cancelled"}]})")
                          .value();
    store.record(plan);
    load();

    EXPECT_EQ(text("todoHeader"), QStringLiteral("Tasks \u00B7 1 of 4 done"));
    // The to-do header and the recent steps heading exclude each other, so a session with to-dos
    // shows only the former.
    EXPECT_FALSE(shown(find("stepsHeading")));
    // In progress first, then pending, then completed, unlike the order in which they were sent.
    const QStringList expected{"Build the settings screen", "Wire preferences", "Read the views"};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(find(QStringLiteral("step_%1").arg(i).toLatin1().constData())->property("text").toString(),
                  expected[i]);
    // The cancelled item must not create a fourth row, not even a hidden one.
    EXPECT_EQ(find("step_3"), nullptr);

    const QImage image = grab(QStringLiteral("todos"));
    // The finished step's check is green.
    QQuickItem* done = find("step_2");
    // More than 10 pixels close to the check's green prove that the icon is drawn in its tint; the
    // text alone would not show it.
    EXPECT_GT(Testing::ViewHarness::count(image, area(done), QColor::fromRgbF(0.3f, 0.9f, 0.45f), 30), 10);
}
