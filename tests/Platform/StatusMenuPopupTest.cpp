/*
 * Drives the status menu's popup window with the keyboard and checks which row it reports as
 * chosen. StatusItem holds the rows and emits the signals; StatusMenuPopup shows them in a window
 * that is first made when the menu opens. Each round opens the menu, sends keys to its window and
 * waits for chosen, which may arrive after the key press has returned. The window has to be active
 * before keys are sent, so these tests need a platform that can activate one.
 */
#include "Platform/StatusMenuPopup.h"
#include "Platform/StatusItem.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

namespace {

using Platform::StatusMenuRow;

// The names of the accessible children with `role`, depth first.
void collect(QAccessibleInterface* node, QAccessible::Role role, QStringList& out)
{
    // Both the root and a child may come back null, and this check covers the two cases.
    if (!node)
        return;
    if (node->role() == role)
        out << node->text(QAccessible::Name);
    for (int i = 0; i < node->childCount(); ++i)
        collect(node->child(i), role, out);
}

class StatusMenuKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the first and last rows can be picked. The divider and the disabled row lie between
        // them, so one step down from "One" has to jump over both.
        item.setRows({{"one", "One", {}, true, false},
                      StatusMenuRow::divider(),
                      {"two", "Two", {}, false, false},
                      {"three", "Three", "Ctrl+Q", true, false}});
    }

    // Opens the menu and waits until it takes keys.
    QQuickView* open()
    {
        popup.popup(QPoint(100, 100));
        QQuickView* view = popup.window();
        // Keys reach the menu only once its window is shown and active. If that fails, null tells
        // the test to stop.
        if (!view || !QTest::qWaitForWindowExposed(view) || !QTest::qWaitFor([&] { return view->isActive(); }, 5000))
            return nullptr;
        return view;
    }

    // Declared before popup, which is built on it, and so destroyed after it.
    Platform::StatusItem item;
    Platform::StatusMenuPopup popup{item, Platform::StatusMenuLook()};
};

TEST_F(StatusMenuKeys, DownAndReturnPickSkippingDisabledRows)
{
    EXPECT_EQ(popup.window(), nullptr) << "nothing is made before the first popup";
    QSignalSpy chosen(&item, &Platform::StatusItem::chosen);
    QSignalSpy refreshed(&item, &Platform::StatusItem::aboutToShowMenu);
    QQuickView* view = open();
    ASSERT_NE(view, nullptr);
    // Opening asks for fresh rows exactly once.
    EXPECT_EQ(refreshed.count(), 1);

    QStringList items;
    collect(QAccessible::queryAccessibleInterface(view), QAccessible::MenuItem, items);
    // Screen readers are told of the disabled row too, but not of the divider.
    EXPECT_EQ(items, (QStringList{"One", "Two", "Three"}));

    // The first Down marks "One", the second lands on "Three".
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chosen.isEmpty(); }, 5000));
    EXPECT_EQ(chosen.at(0).at(0).toString(), "three") << "the divider and the disabled row are passed over";
    EXPECT_FALSE(popup.isOpen());

    view = open();
    ASSERT_NE(view, nullptr);
    // The earlier choice is not remembered: a newly opened menu has no row marked, so Up goes to
    // the last one.
    QTest::keyClick(view, Qt::Key_Up);
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chosen.count() == 2; }, 5000));
    EXPECT_EQ(chosen.at(1).at(0).toString(), "three") << "up starts from the bottom";

    view = open();
    ASSERT_NE(view, nullptr);
    QTest::keyClick(view, Qt::Key_Q, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chosen.count() == 3; }, 5000));
    EXPECT_EQ(chosen.at(2).at(0).toString(), "three") << "a row's shortcut picks it";

    view = open();
    ASSERT_NE(view, nullptr);
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(popup.isOpen());
    // Gives a choice that comes late the time to arrive; after Escape the count has to stay at
    // three.
    QTest::qWait(50);
    EXPECT_EQ(chosen.count(), 3);
}

} // namespace
