#include "Features/Files/FileShelf.h"
#include "Platform/Log.h"
#include "Platform/UserDefaults.h"

#include "FakeClock.h"
#include "FakeDeviceShare.h"
#include "LogCount.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kKey = QString::fromLatin1(FileShelf::kKey);

// A folder of files to drop and the preferences file, kept across "launches" of the drawer.
struct ShelfFixture {
    QTemporaryDir dir;
    Testing::FakeClock clock;
    Log log{nullptr};
    std::unique_ptr<Platform::UserDefaults> defaults = open();

    std::unique_ptr<Platform::UserDefaults> open()
    {
        return std::make_unique<Platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.json")), clock);
    }

    QUrl file(const char* name)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        if (!QFile::exists(path) && f.open(QIODevice::WriteOnly))
            f.write("x");
        return QUrl::fromLocalFile(path);
    }

    QStringList stored() const { return defaults->stringList(kKey).value_or(QStringList{"<none>"}); }

    // A new launch: the preferences read again from their file.
    std::unique_ptr<FileShelf> relaunch()
    {
        defaults = open();
        return std::make_unique<FileShelf>(*defaults);
    }
};

QList<QUrl> urls(const QList<ShelfItem>& items)
{
    QList<QUrl> out;
    for (const ShelfItem& item : items)
        out << item.url;
    return out;
}

} // namespace

TEST(FileShelfTest, ADropAddsEachNewFileOnceSavesAndLogs)
{
    ShelfFixture f;
    FileShelf shelf(*f.defaults);
    const QUrl a = f.file("a.txt"), b = f.file("b.pdf");
    QSignalSpy changed(&shelf, &FileShelf::itemsChanged);

    // Three files, one of them twice, and a web link that is no file.
    shelf.add({a, b, a, QUrl("https://example.org/c")});
    EXPECT_EQ(urls(shelf.items()), (QList<QUrl>{a, b}));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(f.stored(), (QStringList{a.toLocalFile(), b.toLocalFile()}));
    EXPECT_EQ(Testing::logCount(f.log, "Shelf: added 2 file(s)"), 1);

    // Dropping a file already there adds nothing, still saves and logs the count 0.
    shelf.add({b});
    EXPECT_EQ(shelf.items().size(), 2);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(Testing::logCount(f.log, "Shelf: added 0 file(s)"), 1);
}

TEST(FileShelfTest, SurvivesARelaunchAndDropsFilesThatAreGone)
{
    ShelfFixture f;
    const QUrl a = f.file("a.txt"), b = f.file("b.txt"), c = f.file("c.txt");
    QUuid firstId;
    {
        FileShelf shelf(*f.defaults);
        shelf.add({a, b, c});
        firstId = shelf.items()[0].id;
    }
    ASSERT_TRUE(QFile::remove(b.toLocalFile()));

    auto shelf = f.relaunch();
    EXPECT_EQ(urls(shelf->items()), (QList<QUrl>{a, c}));
    EXPECT_NE(shelf->items()[0].id, firstId);
    EXPECT_TRUE(shelf->selection().isEmpty());
    // The gone file's path stays stored until the next change.
    EXPECT_EQ(f.stored().size(), 3);
    shelf->remove(shelf->items()[1].id);
    EXPECT_EQ(f.stored(), QStringList{a.toLocalFile()});
}

TEST(FileShelfTest, AStoredValueOfTheWrongTypeIsAnEmptyDrawer)
{
    ShelfFixture f;
    f.defaults->setValue(kKey, 42);
    FileShelf shelf(*f.defaults);
    EXPECT_TRUE(shelf.items().isEmpty());
    shelf.clear();
    // Clearing leaves an empty list, not a missing key.
    EXPECT_TRUE(f.defaults->contains(kKey));
    EXPECT_EQ(f.stored(), QStringList{});
}

TEST(FileShelfTest, TargetsAreTheSelectionInDrawerOrderElseEverything)
{
    ShelfFixture f;
    FileShelf shelf(*f.defaults);
    const QList<QUrl> five = {f.file("1"), f.file("2"), f.file("3"), f.file("4"), f.file("5")};
    shelf.add(five);
    EXPECT_EQ(shelf.targets(), five);

    const QList<ShelfItem> items = shelf.items();
    shelf.toggle(items[3].id);
    shelf.toggle(items[1].id);
    EXPECT_EQ(shelf.selectedCount(), 2);
    EXPECT_EQ(shelf.targets(), (QList<QUrl>{five[1], five[3]}));

    // Toggling again deselects.
    shelf.toggle(items[3].id);
    EXPECT_EQ(shelf.targets(), QList<QUrl>{five[1]});
    shelf.toggle(items[3].id);

    shelf.remove(items[1].id);
    shelf.remove(items[3].id);
    EXPECT_TRUE(shelf.selection().isEmpty());
    EXPECT_EQ(shelf.targets(), (QList<QUrl>{five[0], five[2], five[4]}));

    shelf.toggle(items[0].id);
    shelf.clear();
    EXPECT_TRUE(shelf.items().isEmpty());
    EXPECT_TRUE(shelf.selection().isEmpty());
    EXPECT_TRUE(shelf.targets().isEmpty());
}

TEST(FileShelfTest, DemoFilesNeverReplaceOrRemoveTheUsersOwnEntries)
{
    ShelfFixture f;
    FileShelf shelf(*f.defaults);
    const QUrl mine = f.file("mine.txt");
    shelf.add({mine});

    const QList<QUrl> demo = {QUrl::fromLocalFile("/demo/Deck.key"), QUrl::fromLocalFile("/demo/Photo.jpg")};
    shelf.showDemo(demo);
    EXPECT_EQ(urls(shelf.items()), demo);
    EXPECT_EQ(f.stored(), QStringList{mine.toLocalFile()});

    // Removing a demo file, or clearing the demo, keeps the user's entry stored.
    shelf.remove(shelf.items()[0].id);
    EXPECT_EQ(f.stored(), QStringList{mine.toLocalFile()});
    shelf.clear();
    EXPECT_EQ(f.stored(), QStringList{mine.toLocalFile()});

    // A file dropped during the demo is the user's, and stored; so is the earlier one.
    const QUrl dropped = f.file("dropped.txt");
    shelf.showDemo(demo);
    shelf.add({dropped, mine});
    EXPECT_EQ(f.stored(), (QStringList{mine.toLocalFile(), dropped.toLocalFile()}));

    shelf.endDemo();
    EXPECT_EQ(urls(shelf.items()), (QList<QUrl>{mine, dropped}));
    EXPECT_EQ(urls(f.relaunch()->items()), (QList<QUrl>{mine, dropped}));
}

TEST(FileShelfTest, SendingGoesToTheOneDeviceAndNeverJoinsTheDrawer)
{
    ShelfFixture f;
    Testing::FakeDeviceShare devices;
    FileShelf shelf(*f.defaults, {nullptr, &devices});
    const QUrl a = f.file("a.txt");
    const QUrl b = f.file("b.txt");
    shelf.add({a, b});
    QSignalSpy choice(&shelf, &FileShelf::deviceChoiceNeeded);

    // No device in reach: one line, nothing sent.
    shelf.sendTargets();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Testing::logCount(f.log, "Send to Device unavailable") == 1; }, 5000));
    EXPECT_TRUE(devices.sent.isEmpty());

    // One device: straight to it. Files dropped on the send tile are sent, not kept; links
    // and empty drops send nothing.
    devices.devices = {{QStringLiteral("phone"), QStringLiteral("Phone")}};
    const QUrl dropped = f.file("dropped.txt");
    shelf.sendDropped({dropped, QUrl(QStringLiteral("https://example.org/x"))});
    shelf.sendDropped({QUrl(QStringLiteral("https://example.org/y"))});
    ASSERT_TRUE(QTest::qWaitFor([&] { return devices.sent.size() == 1; }, 5000));
    EXPECT_EQ(devices.sent[0].files, QList<QUrl>{dropped});
    EXPECT_EQ(devices.sent[0].targetId, "phone");
    EXPECT_EQ(shelf.count(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Testing::logCount(f.log, "Send to Device: sent 1 file(s)") == 1; }, 5000));

    // A failed send says so, with the tool's reason.
    devices.outcome = Platform::DeviceShare::Outcome::Failed;
    devices.detail = QStringLiteral("device went away");
    shelf.sendItem(shelf.items()[1].id.toString());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Testing::logCount(f.log, "device went away") == 1; }, 5000));
    EXPECT_EQ(devices.sent.last().files, QList<QUrl>{b});
    EXPECT_TRUE(choice.isEmpty());

    // Nothing is offered when this computer cannot send.
    devices.available = false;
    const qsizetype before = devices.sent.size();
    shelf.sendTargets();
    QCoreApplication::processEvents();
    EXPECT_FALSE(shelf.canSend());
    EXPECT_EQ(devices.sent.size(), before);
}
