/*
 * Puts the files page in a 560 by 180 window over a real FileShelf whose thumbnails, file actions
 * and device sharing are fakes. The tests fill the shelf, call load(), send mouse or drag events
 * to the window, then compare what the page shows with what the shelf holds and what the fake
 * devices recorded. The page catches up through the event loop, so most effects of an event are
 * polled for up to five seconds instead of being read at once.
 */
#include "Features/Files/FileShelf.h"
#include "Platform/Log.h"
#include "Platform/UserDefaults.h"

#include "FakeClock.h"
#include "FakeDeviceShare.h"
#include "FakeFileActions.h"
#include "FakeFileThumbnails.h"
#include "ItemTree.h"
#include "QtPrinters.h"
#include "ViewHarness.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

namespace {

class FilesPageView : public ::testing::Test {
protected:
    // The thumbnails are provided before the QML loads so that tiles find them when they are
    // created. The aliases pass shelf and canSend from the root on to the page. The return type
    // must stay void, because ASSERT_NE returns without a value.
    void load()
    {
        view.provide<Platform::FileThumbnails>(thumbnails);
        page = view.load("Rectangle {\n  color: \"black\"; width: 560; height: 180\n"
                         "  property alias shelf: page.shelf\n  property alias canSend: page.canSend\n"
                         "  FilesPage { id: page; objectName: \"filesPage\"; anchors.fill: parent }\n}",
                         {{QStringLiteral("shelf"), QVariant::fromValue(&shelf)}, {QStringLiteral("canSend"), true}});
        ASSERT_NE(page, nullptr) << view.errors().toStdString();
    }

    // The contents follow the picture flag, not the name: true writes a real PNG, false five bytes
    // of text, even for a name ending in .pdf.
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

    // A tile, once the tray has laid it out.
    QQuickItem* tile(const QString& name)
    {
        // Stays null if no such tile turns up in time, so a test that uses the tile further should
        // check it first.
        QQuickItem* found = nullptr;
        QTest::qWaitFor([&] { return (found = view.find(QStringLiteral("tile-") + name)) != nullptr; }, 5000);
        return found;
    }

    QPoint centre(QQuickItem* item) const
    {
        // Scene coordinates are the window's own, which is what the mouse and drag events expect.
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

    // Declaration order matters: defaults needs dir and clock, and the shelf needs defaults and
    // the fakes. The view comes after all of them, so it is destroyed first, while the shelf its
    // page points to still exists.
    QTemporaryDir dir;
    Testing::FakeClock clock;
    Log log{nullptr};
    Platform::UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json")), clock};
    Testing::FakeFileThumbnails thumbnails;
    Testing::FakeFileActions files;
    Testing::FakeDeviceShare devices;
    FileShelf shelf{defaults, {&files, &devices}};
    Testing::ViewHarness view{{560, 180}, QStringLiteral("files")};
    QQuickItem* page = nullptr;
};

} // namespace

TEST_F(FilesPageView, EmptyDrawerAsksForFilesWithoutClearOrSendLine)
{
    load();
    const QStringList texts = view.texts();
    EXPECT_TRUE(texts.contains("Drop files here")) << texts.join('|').toStdString();
    // The page hides these items and does not unload them; find() has to return them even while
    // they are invisible, since the result is dereferenced.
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
    const QUrl photoUrl = file("photo.png", true);
    QImage green(192, 144, QImage::Format_RGB32);
    green.fill(QColor(40, 160, 90));
    // Only the photo has a picture; the other two files fall back to an icon in iconColour.
    thumbnails.pictures.insert(photoUrl, {green, Platform::FilePicture::Source::Image});
    thumbnails.iconColour = QColor(200, 120, 30);
    shelf.add({photoUrl, file("notes.txt"), file("a-very-long-file-name-for-the-drawer.pdf")});
    load();
    QQuickItem* photo = tile("photo.png");
    QQuickItem* notes = tile("notes.txt");
    ASSERT_NE(photo, nullptr);
    ASSERT_NE(notes, nullptr);
    // A thumbnail fills its tile to the corner; a file without one shows its type's icon
    // inside the tile's inset, on the tile's grey.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Thumbnails may arrive after the first frame, so each try grabs a new one. The
            // photo's green is 160 and passes 140; the bare tile's grey, about 46, would not.
            const QImage shot = view.grab();
            return view.pixel(shot, photo, {8, 8}).green() > 140 && view.shows(shot, notes, QColor(200, 120, 30), 12);
        },
        5000));
    const QImage shot = view.grab("many");
    // This point lies outside the icon: red must be 35 to 57, while the icon's own red is 200.
    EXPECT_LT(qAbs(view.pixel(shot, notes, {8, 30}).red() - 46), 12);

    QTest::mouseClick(view.window(), Qt::LeftButton, {}, centre(tile("notes.txt")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shelf.selection().size() == 1; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.texts().contains("Send 1"); }, 5000));
    EXPECT_EQ(shelf.targets(), QList<QUrl>{shelf.items()[1].url});
    view.grab("many-selected");

    // Clearing ignores the selection: notes.txt alone is selected, yet all three files go.
    QTest::mouseClick(view.window(), Qt::LeftButton, {}, centre(view.find("clearDrawer")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shelf.items().isEmpty(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.texts().contains("Drop files here"); }, 5000));
}

TEST_F(FilesPageView, TileMenuRemovesAndSendTileSendsOrAsksForADevice)
{
    devices.devices = {{QStringLiteral("phone"), QStringLiteral("Phone")},
                       {QStringLiteral("tab"), QStringLiteral("Tablet")}};
    shelf.add({file("a.txt"), file("b.txt")});
    load();

    // A right click on a tile opens its menu; "Remove from Drawer" takes it out, selected or not.
    shelf.toggle(shelf.items()[0].id);
    QTest::mouseClick(view.window(), Qt::RightButton, {}, centre(tile("a.txt")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.find("tileMenu")->isVisible(); }, 5000));
    EXPECT_TRUE(view.texts().contains("Show in Folder"));
    view.grab("tile-menu");
    // The entry is found by its object name, not its text, so it has to follow any renumbering of
    // the menu.
    QTest::mouseClick(view.window(), Qt::LeftButton, {}, centre(view.find("menuItem_4")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shelf.items().size() == 1; }, 5000));
    // The removed file was the selected one; its id must leave the selection with it.
    EXPECT_TRUE(shelf.selection().isEmpty());
    EXPECT_EQ(shelf.items()[0].url.fileName(), "b.txt");

    // With two devices in reach, a tap on the send tile asks which one.
    QTest::mouseClick(view.window(), Qt::LeftButton, {}, centre(view.find("sendTile")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.find("deviceMenu")->isVisible(); }, 5000));
    EXPECT_TRUE(view.texts().contains("Tablet"));
    view.grab("device-menu");
    QQuickItem* tablet = view.textItem(QStringLiteral("Tablet"));
    ASSERT_NE(tablet, nullptr);
    QTest::mouseClick(view.window(), Qt::LeftButton, {}, centre(tablet));
    // Nothing is selected any more, so the send covers the whole drawer, now just b.txt. The
    // device is recorded by its id, "tab", not by the name shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return devices.sent.size() == 1; }, 5000));
    EXPECT_EQ(devices.sent[0].targetId, "tab");
    EXPECT_EQ(devices.sent[0].files, QList<QUrl>{shelf.items()[0].url});
}

TEST_F(FilesPageView, FilesDroppedOnTheSendTileAreSentNotKept)
{
    devices.devices = {{QStringLiteral("phone"), QStringLiteral("Phone")}};
    shelf.add({file("kept.txt")});
    load();
    const QUrl dropped = file("dropped.txt");
    // The drag events keep only a pointer to this data, so it has to outlive all three.
    QMimeData data;
    data.setUrls({dropped});
    const QPoint at = centre(view.find("sendTile"));
    // Enter and move come before the drop, as in a real drag: Qt Quick hands a drop to the area
    // the drag has already entered.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(view.window(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(view.window(), &move);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.find("filesPage")->property("sendTargeted").toBool(); }, 5000));
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(view.window(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return devices.sent.size() == 1; }, 5000));
    EXPECT_EQ(devices.sent[0].files, QList<QUrl>{dropped});
    EXPECT_EQ(shelf.count(), 1);
    // The highlight has to end with the drop, not only when a drag leaves the tile.
    EXPECT_FALSE(view.find("filesPage")->property("sendTargeted").toBool());
}
