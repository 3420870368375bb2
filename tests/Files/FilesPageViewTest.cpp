/*
 * Draws the files page offscreen over a real file shelf and checks what it shows when empty, with
 * one file and with several. Tests put files on the shelf, load the page bound to it, then read
 * the visible texts or click items and wait for the shelf and the page to follow. The shelf's
 * defaults live in the fixture's temporary folder, so no state passes from one test to the next.
 */
#include "Features/Files/FileShelf.h"
#include "Platform/Log.h"
#include "Platform/UserDefaults.h"

#include "FakeClock.h"
#include "ItemTree.h"
#include "QtPrinters.h"
#include "ViewHarness.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

namespace {

class FilesPageView : public ::testing::Test {
protected:
    void load()
    {
        // The aliases let the shelf and canSend be given as initial properties of the root and
        // reach the page inside it.
        page = view.load("Rectangle {\n  color: \"black\"; width: 560; height: 180\n"
                         "  property alias shelf: page.shelf\n  property alias canSend: page.canSend\n"
                         "  FilesPage { id: page; anchors.fill: parent }\n}",
                         {{QStringLiteral("shelf"), QVariant::fromValue(&shelf)}, {QStringLiteral("canSend"), true}});
        ASSERT_NE(page, nullptr) << view.errors().toStdString();
    }

    // Writes a real file and returns its URL; a picture gets one flat colour, so a test can
    // recognise its thumbnail by a single pixel colour.
    QUrl file(const QString& name, bool picture = false)
    {
        const QString path = dir.filePath(name);
        if (picture) {
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(QColor(40, 160, 90));
            image.save(path, "PNG");
        } else {
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write("notes");
        }
        return QUrl::fromLocalFile(path);
    }

    QPoint centre(QQuickItem* item) const
    {
        // Mouse events are sent to the window, so the item's middle has to be turned into scene
        // coordinates first.
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

    // Declared before the defaults, whose file path is built from it.
    QTemporaryDir dir;
    Testing::FakeClock clock;
    Log log{nullptr};
    Platform::UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json")), clock};
    FileShelf shelf{defaults};
    Testing::ViewHarness view{{560, 180}, QStringLiteral("files")};
    QQuickItem* page = nullptr;
};

} // namespace

TEST_F(FilesPageView, EmptyDrawerAsksForFilesWithoutClearOrSendLine)
{
    load();
    const QStringList texts = view.texts();
    EXPECT_TRUE(texts.contains("Drop files here")) << texts.join('|').toStdString();
    EXPECT_FALSE(view.find("clearDrawer")->isVisible());
    EXPECT_FALSE(view.find("sendLine")->isVisible());
    view.grab("none");
}

TEST_F(FilesPageView, OneFileShowsItsTileAndSendAll)
{
    shelf.add({file("Report.txt")});
    load();
    const QStringList texts = view.texts();
    EXPECT_TRUE(texts.contains("Report.txt")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("Send all"));
    EXPECT_FALSE(texts.contains("Drop files here"));
    EXPECT_TRUE(view.find("clearDrawer")->isVisible());
    view.grab("one");
}

TEST_F(FilesPageView, ManyFilesSelectByTapAndClearEmptiesTheDrawer)
{
    shelf.add({file("photo.png", true), file("notes.txt"), file("a-very-long-file-name-for-the-drawer.pdf")});
    load();
    QQuickItem* photo = view.find("tile-photo.png");
    ASSERT_NE(photo, nullptr);
    // An image shows itself: the tile's middle is the picture's green.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Each try grabs a new image, since the picture may not be loaded when the page is
            // first drawn.
            const QImage shot = view.grab();
            return view.shows(shot, photo, QColor(40, 160, 90), 12);
        },
        5000));
    view.grab("many");

    QTest::mouseClick(view.window(), Qt::LeftButton, {}, centre(view.find("tile-notes.txt")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shelf.selection().size() == 1; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.texts().contains("Send 1"); }, 5000));
    // With a selection, the targets are the selected files alone. Items keep the order they were
    // added in, so index 1 is notes.txt.
    EXPECT_EQ(shelf.targets(), QList<QUrl>{shelf.items()[1].url});
    view.grab("many-selected");

    QTest::mouseClick(view.window(), Qt::LeftButton, {}, centre(view.find("clearDrawer")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shelf.items().isEmpty(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.texts().contains("Drop files here"); }, 5000));
}
