/*
 * Exercises LocalBox as state held inside QML items, in a scene with two permanent copies of one
 * component and a third under a Loader. The fixture loads the scene afresh for each test, so a
 * write made in one cannot reach the next. Tests reach the boxes through properties of the root
 * item, write to them from C++ or QML, and then check the box, the string bound to it or the
 * change signal.
 */
#include "Design/LocalBox.h"

#include "ViewHarness.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>

#include <memory>

namespace {
// A view with one piece of local state, used twice, under a parent that rebinds its title,
// plus a third copy that a Loader can take away and bring back.
const char* const kScene = R"(
    Item {
        id: root
        component Probe: Item {
            property string title
            property alias box: state
            readonly property string shown: title + ":" + state.value
            LocalBox { id: state; value: "A" }
        }
        property string heading: "one"
        property bool showThird: true
        property alias first: first
        property alias second: second
        readonly property var third: loader.item
        Probe { id: first; title: root.heading }
        Probe { id: second; title: root.heading }
        Loader { id: loader; active: root.showThird; sourceComponent: Probe {} }
    }
)";

class LocalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = m_view.load(kScene);
        ASSERT_TRUE(m_root) << m_view.errors().toStdString();
    }

    // A wrong name, or a Loader without an item, gives null here, and box() uses the result
    // unchecked. Call them only while the item exists.
    QObject* probe(const char* name) const { return m_root->property(name).value<QObject*>(); }
    LocalBox* box(const char* name) const { return probe(name)->property("box").value<LocalBox*>(); }

    Testing::ViewHarness m_view;
    QQuickItem* m_root = nullptr;
};
} // namespace

TEST_F(LocalTest, InstancesKeepSeparateValuesThroughAParentRebinding)
{
    box("first")->setValue(QStringLiteral("B"));
    EXPECT_EQ(box("second")->value(), QVariant(QStringLiteral("A")));

    // Only the title binding runs again. The items are not rebuilt, so "one:B" becomes "two:B" and
    // the written value survives.
    m_root->setProperty("heading", QStringLiteral("two"));
    EXPECT_EQ(probe("first")->property("shown"), QVariant(QStringLiteral("two:B")));
    EXPECT_EQ(probe("second")->property("shown"), QVariant(QStringLiteral("two:A")));
}

TEST_F(LocalTest, WritesFromQmlAndCppNotifyOncePerChange)
{
    LocalBox* state = box("first");
    QSignalSpy spy(state, &LocalBox::valueChanged);
    QQmlExpression write(qmlContext(m_root), m_root, QStringLiteral("first.box.value = 'B'"));
    write.evaluate();
    ASSERT_FALSE(write.hasError()) << write.error().toString().toStdString();
    EXPECT_EQ(state->value(), QVariant(QStringLiteral("B")));
    EXPECT_EQ(probe("first")->property("shown"), QVariant(QStringLiteral("one:B")));
    // The box already holds "B" from the QML write, so this must stay silent and leave the count
    // at 1.
    state->setValue(QStringLiteral("B"));
    EXPECT_EQ(spy.count(), 1);
    state->setValue(QStringLiteral("C"));
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(probe("first")->property("shown"), QVariant(QStringLiteral("one:C")));
}

TEST_F(LocalTest, AViewThatReturnsStartsFromTheInitialValue)
{
    box("third")->setValue(QStringLiteral("B"));
    m_root->setProperty("showThird", false);
    m_root->setProperty("showThird", true);
    // The box is looked up again because the earlier one went away with the Loader's item.
    EXPECT_EQ(box("third")->value(), QVariant(QStringLiteral("A")));
}
