/*
 * Checks what the glance says about an agent at three depths: the pure look() function against a
 * table, AgentGlanceModel following an AgentStore, and the rendered QML band. Store tests share
 * the StoreGlance fixture, whose helpers record events and permission requests for one session,
 * s1, so each step changes the state left by the one before. The view tests step animations until
 * the transitions end and only then read pixels and Text items. The last test exercises
 * BlurReplace alone, where the key inside the value decides between an update in place and a fade.
 */
#include "Features/Agents/AgentGlanceModel.h"

#include "Design/Design.h"
#include "FakeClock.h"
#include "FakeSoundPlayer.h"
#include "Features/Agents/AgentStore.h"
#include "Features/Agents/AgentsPageModel.h"
#include "NotchCore/JSONValue.h"
#include "TempPrefs.h"
#include "ViewHarness.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using NotchCore::AgentEvent;
using Mode = GlowPixels::Mode;

namespace {

// Fills only the id, the project and the last activity; the other fields keep their defaults, so
// look() gets nothing else from the session to choose by.
AgentSession session(const char* project, const char* lastActivity)
{
    AgentSession s;
    s.id = QStringLiteral("s1");
    s.project = QString::fromUtf8(project);
    s.lastActivity = QString::fromUtf8(lastActivity);
    return s;
}

// The rows fix the order of choice for the status line. A pending tool wins and gives "Allow
// Bash?" in the attention colour; without one, a done phase shows the project and the other phases
// tested show the last activity. With neither tool nor session the line is empty, while glyph and
// word still follow the phase.
TEST(AgentGlance, GlyphWordAndStatusLineFollowTheGlance)
{
    const QColor attention = DS::Accent::attention.color();
    const QColor muted = DS::N::muted.color();
    const QColor green = QColor::fromRgbF(0.3f, 0.9f, 0.45f);
    struct Case {
        std::optional<QString> pendingTool;
        std::optional<AgentSession> session;
        AgentPhase phase;
        QColor glyph;
        Mode mode;
        bool animated, shimmering;
        const char* word;
        const char* status;
        QColor statusColor;
    };
    // Project and activity differ on purpose: a row expecting "quill" and one expecting "Edit
    // main.cpp" tell which field was picked.
    const AgentSession quill = session("quill", "Edit main.cpp");
    const Case cases[] = {
        {QStringLiteral("Bash"), quill, AgentPhase::waiting, attention, Mode::pulse, true, false, "Needs input",
         "Allow Bash?", attention},
        {std::nullopt, quill, AgentPhase::waiting, attention, Mode::pulse, true, false, "Needs input", "Edit main.cpp",
         muted},
        {std::nullopt, quill, AgentPhase::done, green, Mode::done, false, false, "Finished", "quill", muted},
        {std::nullopt, quill, AgentPhase::thinking, DS::N::thinking.color(), Mode::walk, true, true, "Thinking",
         "Edit main.cpp", muted},
        {std::nullopt, quill, AgentPhase::running, QColor::fromRgbF(1.0f, 0.78f, 0.28f), Mode::walk, true, true,
         "Running", "Edit main.cpp", muted},
        {std::nullopt, std::nullopt, AgentPhase::thinking, DS::N::thinking.color(), Mode::walk, true, true, "Thinking",
         "", muted},
        {QStringLiteral("Edit"), std::nullopt, AgentPhase::waiting, attention, Mode::pulse, true, false, "Needs input",
         "Allow Edit?", attention},
    };
    for (const Case& c : cases) {
        const auto look = AgentGlanceModel::look(c.pendingTool, c.session, c.phase);
        // The rows share the same EXPECT lines, so the trace is what names the failing row.
        SCOPED_TRACE(AgentPhases::toString(c.phase).toStdString() + " / " + c.status);
        EXPECT_EQ(look.glyphColor, c.glyph);
        EXPECT_EQ(look.glyphMode, c.mode);
        EXPECT_EQ(look.glyphAnimated, c.animated);
        EXPECT_EQ(look.shimmering, c.shimmering);
        EXPECT_EQ(look.phaseWord, c.word);
        EXPECT_EQ(look.statusText, c.status);
        EXPECT_EQ(look.statusColor, c.statusColor);
    }
}

TEST(AgentGlance, LongTextsAreCutBeforeLayout)
{
    // A million characters, far more than a one-line text can show; laying out such a string in
    // full would be costly, so the cut has to happen in the model.
    const QString huge(1'000'000, QLatin1Char('x'));
    AgentSession s = session("quill", "");
    s.lastActivity = huge;
    const auto look = AgentGlanceModel::look(std::nullopt, s, AgentPhase::running);
    EXPECT_EQ(look.statusText, AgentsPageModel::shown(huge));
    EXPECT_EQ(look.statusText.size(), AgentsPageModel::kShownCharacters + 1);
    // The finished question is cut, not the tool name inside it. A name cut to kShownCharacters +
    // 1 and then wrapped in "Allow " and "?" would come out 7 characters longer than expected
    // here.
    EXPECT_EQ(AgentGlanceModel::look(huge, std::nullopt, AgentPhase::waiting).statusText.size(),
              AgentsPageModel::kShownCharacters + 1);
}

class StoreGlance : public ::testing::Test {
protected:
    // Each event has the working directory /work/quill; its last part is the project name that the
    // tests expect once the agent is done.
    void event(const char* name, std::optional<std::string> tool = std::nullopt)
    {
        store.record(AgentEvent(std::string("s1"), name, std::string("/work/quill"), std::move(tool)));
    }
    // Returns the id, with which a test can expire the question again. The decision callback does
    // nothing, since these tests look at the display and not at the answer.
    QUuid ask(const char* tool)
    {
        return store.requestApproval(
            AgentEvent(std::string("s1"), "PermissionRequest", std::string("/work/quill"), std::string(tool)),
            [](NotchCore::PermissionDecision) {});
    }

    Testing::FakeClock clock;
    Testing::FakeSoundPlayer sounds;
    Testing::TempPrefs prefs;
    // Built from the three members above, so it must stay below them: members are constructed in
    // order of declaration and destroyed in reverse.
    AgentStore store{clock, sounds, prefs.prefs};
};

TEST_F(StoreGlance, ModelFollowsTheStore)
{
    AgentGlanceModel model;
    // The spy is attached before setStore(), so it would also catch a signal sent by the binding
    // itself. An empty store looks the same as no change, hence the count of 0 below.
    QSignalSpy looks(&model, &AgentGlanceModel::lookChanged);
    model.setStore(&store);
    EXPECT_EQ(model.phaseName(), "thinking");
    EXPECT_EQ(model.statusText(), "");
    EXPECT_EQ(looks.count(), 0);

    event("UserPromptSubmit");
    event("PreToolUse", "Bash");
    EXPECT_EQ(model.phaseName(), "running");
    EXPECT_EQ(model.glyphModeName(), "walk");
    // Compared with the store's own text, so the wording of an activity can change without
    // touching this test.
    EXPECT_EQ(model.statusText(), store.glanceSession()->lastActivity);

    const QUuid id = ask("Bash");
    EXPECT_EQ(model.phaseName(), "waiting");
    EXPECT_EQ(model.statusText(), "Allow Bash?");
    EXPECT_EQ(model.statusColor(), DS::Accent::attention.color());

    // Withdrawn before the Stop event, so that no question is pending and the status line can fall
    // back to the project.
    store.expire(id);
    event("Stop");
    EXPECT_EQ(model.phaseName(), "done");
    EXPECT_EQ(model.statusText(), "quill");
    EXPECT_EQ(model.glyphModeName(), "done");

    // The steps above may have signalled more than once, so only the difference counts: a second
    // Stop leads to an equal look and must not signal again.
    const int before = looks.count();
    event("Stop");
    EXPECT_EQ(looks.count(), before);
}

// The Text items under `item`.
QList<QQuickItem*> texts(QQuickItem* item)
{
    QList<QQuickItem*> found;
    for (QQuickItem* child : item->findChildren<QQuickItem*>()) {
        // QQuickText is a private Qt class, so it is recognised by its class name instead of a
        // cast. findChildren() searches at any depth.
        if (child->inherits("QQuickText"))
            found << child;
    }
    return found;
}

// Pixels of a colour close to `colour` (each channel within 39) inside `area`.
int pixelsLike(const QImage& image, const QRect& area, const QColor& colour)
{
    return Testing::ViewHarness::count(image, area, colour, 39);
}

TEST_F(StoreGlance, BandSidesShowTheQuestionAndThePhase)
{
    Testing::AnimationStepper stepper;
    Testing::ViewHarness view({300, 32});
    view.provide<Platform::Clock>(clock);
    // The areas measured below come from this layout: the glance starts at x 6, and the line
    // covers 170 to 294, which leaves 6 pixels at the right end of the 300 wide band. Move an item
    // here and the rectangles must follow.
    QQuickItem* root = view.load(R"(
        Item {
            id: band
            property AgentStore agents
            width: 300; height: 32
            AgentGlance { id: lead; objectName: "glance"; agents: band.agents; x: 6; anchors.verticalCenter: parent.verticalCenter }
            AgentStatusLine {
                objectName: "line"; agents: band.agents
                x: 170; width: 124; anchors.verticalCenter: parent.verticalCenter
            }
        })",
                                 {{"agents", QVariant::fromValue(&store)}});
    ASSERT_TRUE(root) << view.errors().toStdString();
    auto* line = root->findChild<QQuickItem*>("line");
    auto* glance = root->findChild<QQuickItem*>("glance");
    ASSERT_TRUE(line && glance);

    // A still glyph, so its pixels show the colour itself.
    glance->findChild<GlowPixels*>()->setReduceMotion(true);
    event("UserPromptSubmit");
    ask("Bash");
    // Both sides must have finished: a grab during a transition could show old and new content at
    // the same time.
    const auto settled = [&] {
        return !line->property("transitioning").toBool() && !glance->property("transitioning").toBool();
    };
    ASSERT_TRUE(stepper.stepUntil(settled));
    const QImage waiting = view.grab("glance-waiting");
    EXPECT_EQ(line->property("text").toString(), "Allow Bash?");
    const QColor attention = DS::Accent::attention.color();
    EXPECT_GT(pixelsLike(waiting, QRect(170, 0, 124, 32), attention), 20);
    // The glyph glows in the attention colour, the phase word is white.
    EXPECT_GT(pixelsLike(waiting, QRect(6, 4, 26, 24), attention), 10);
    EXPECT_GT(pixelsLike(waiting, QRect(44, 0, 120, 32), Qt::white), 10);

    // Finished: the project in the muted colour, and no trace of the question.
    store.expire(store.pending().first().id);
    event("Stop");
    ASSERT_TRUE(stepper.stepUntil(settled));
    const QImage done = view.grab("glance-done");
    EXPECT_EQ(line->property("text").toString(), "quill");
    // Exactly none, where the checks above ask for a minimum: one pixel near the attention colour
    // would be a remnant of the question.
    EXPECT_EQ(pixelsLike(done, QRect(170, 0, 124, 32), attention), 0);
    const QList<QQuickItem*> shown = texts(line);
    // Counts items as well as pixels, because a replaced Text that is fully transparent would
    // leave no pixel but still be in the tree.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first()->property("text").toString(), "quill");
    EXPECT_EQ(shown.first()->property("color").value<QColor>().rgba(), DS::N::muted.color().rgba());
    EXPECT_FALSE(shown.first()->property("truncated").toBool());

    // A line too long for its cell loses its tail.
    event("UserPromptSubmit");
    // Built by hand since event() has no way to pass a tool input.
    AgentEvent command(std::string("s1"), "PreToolUse", std::string("/work/quill"), std::string("Bash"));
    command.tool_input = NotchCore::JSONValue::parse(R"({"command": "npm run build --workspaces"})").value();
    store.record(command);
    ASSERT_TRUE(stepper.stepUntil(settled));
    // Narrowed only after the transition, to 40 of the former 124 pixels, so the current Text
    // itself has to react to its new width.
    line->setWidth(40);
    EXPECT_TRUE(texts(line).first()->property("truncated").toBool());
}

// Follows one item through four cases: same key, new key, new key during a running swap, and
// animation switched off. The delegate reads its word from parent.held, so the outgoing Text keeps
// its old word although value has already changed.
TEST(BlurReplace, ANewKeyFadesTheOldValueOutAndTheNewOneIn)
{
    Testing::AnimationStepper stepper;
    Testing::ViewHarness view({100, 20});
    QQuickItem* swap = view.load(R"(
        BlurReplace {
            width: 100; height: 20
            value: ({ key: 1, word: "Reading" })
            delegate: Text { text: parent ? parent.held.word : ""; color: "white" }
        })");
    ASSERT_TRUE(swap) << view.errors().toStdString();
    const auto words = [&] {
        QStringList shown;
        for (QQuickItem* text : texts(swap))
            shown << text->property("text").toString();
        // Sorted, because during a swap the order of the two Texts in the object tree is of no
        // interest.
        shown.sort();
        return shown;
    };
    EXPECT_EQ(words(), QStringList({"Reading"}));

    // The same key: in place, no transition.
    const auto show = [&](int key, const char* word) {
        swap->setProperty("value", QVariantMap{{"key", key}, {"word", word}});
    };
    show(1, "Reading files");
    EXPECT_FALSE(swap->property("transitioning").toBool());
    EXPECT_EQ(words(), QStringList({"Reading files"}));

    show(2, "Writing");
    // Read without a step in between: the swap has to start within the property change, with both
    // words present from then on.
    EXPECT_TRUE(swap->property("transitioning").toBool());
    EXPECT_EQ(words(), QStringList({"Reading files", "Writing"}));
    ASSERT_TRUE(stepper.stepUntil([&] { return !swap->property("transitioning").toBool(); }));
    EXPECT_EQ(words(), QStringList({"Writing"}));

    // Not animated, a new key is shown in place at once, ending a swap under way.
    show(3, "Testing");
    stepper.step(0.05);
    swap->setProperty("animated", false);
    show(4, "Done");
    EXPECT_FALSE(swap->property("transitioning").toBool());
    // Items released with deleteLater() stay in the tree until this event is delivered, and no
    // event loop runs here. Without this line words() could still find the replaced Texts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(words(), QStringList({"Done"}));
    const auto* current = swap->property("currentItem").value<QQuickItem*>();
    ASSERT_NE(current, nullptr);
    // Two levels above the delegate is an item that carries the fade. An interrupted swap must not
    // leave it partly transparent.
    EXPECT_EQ(current->parentItem()->parentItem()->opacity(), 1.0);
}

} // namespace
