/*
 * Opens a notch on one page and then switches it to another, polling until each page's loader has
 * produced its item, and tells the placeholder from a real view by the properties that item has.
 */
#include "Notch/NotchController.h"
#include "SurfaceFixture.h"

#include <QQuickItem>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

// A statically linked QML plugin is registered only if something references it, which this macro
// does.
Q_IMPORT_QML_PLUGIN(QuillmerePlugin)

namespace {

using PageHostTest = SurfaceFixture;

QQuickItem* pageItem(NotchController& c, const QString& page)
{
    auto* loader = c.rootView()->findChild<QQuickItem*>("page-" + page);
    // Null covers both a missing loader and one with no item yet, so callers can poll.
    return loader ? loader->property("item").value<QQuickItem*>() : nullptr;
}

TEST_F(PageHostTest, PagesShowTheirOwnViewOrTheirTitleAsAnEmptyState)
{
    NotchController c(plainScreen(), DisplayStyle::auto_, {plainScreen()});
    ASSERT_NE(c.rootView(), nullptr);
    c.open(NotchPage::music);
    clock.advance(0.2);
    QQuickItem* music = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (music = pageItem(c, "music")) != nullptr; }, 5000));
    EXPECT_EQ(music->property("title").toString(), "Music");

    c.setPage(NotchPage::agents);
    QQuickItem* agents = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (agents = pageItem(c, "agents")) != nullptr; }, 5000));
    // An undeclared property reads back as an invalid QVariant, so validity shows which kind of
    // view was loaded.
    EXPECT_TRUE(agents->property("page").isValid()); // the agents page's own view
    EXPECT_FALSE(agents->property("title").isValid());

    auto* title = c.rootView()->findChild<QQuickItem*>("bandTitle");
    ASSERT_NE(title, nullptr);
    auto* current = title->property("currentItem").value<QQuickItem*>();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->findChild<QQuickItem*>("titleText")->property("text").toString(), "Agents");
}

} // namespace
