#include "Platform/DesktopFileActions.h"

#include "BusStandIn.h"
#include "LogCount.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Platform::DesktopFileActions;
using Testing::BusStandIn;

// An upper bound: each wait ends as soon as its condition holds.
constexpr int kWaitMs = 10000;
const QString kFileManager = QStringLiteral("org.freedesktop.FileManager1");

class FileActions : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The spaces, the accent and above all the "#" break code that takes a path for a finished
        // URL: everything after "#" would be read as a fragment.
        m_file = m_dir.path() + "/Quarterly report #3 (final) é.pdf";
        QFile file(m_file);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // Stands in for the desktop's opener: it notes the URL and reports success. It holds a pointer
    // to the fixture, so the actions using it must not outlive the test.
    DesktopFileActions::UrlOpener recorder()
    {
        return [this](const QUrl& url) {
            handedOver << url;
            return true;
        };
    }

    QTemporaryDir m_dir;
    QString m_file;
    QList<QUrl> handedOver;
};

TEST_F(FileActions, OpensOnlyLocalFilesThatExist)
{
    Log log{nullptr};
    DesktopFileActions actions(QDBusConnection::sessionBus(), recorder());
    EXPECT_TRUE(actions.open(QUrl::fromLocalFile(m_file)));
    EXPECT_EQ(handedOver, QList<QUrl>{QUrl::fromLocalFile(m_file)});

    // Compared with the count before the call, so earlier messages of the same text do not matter.
    const int gone = Testing::logCount(log, "because it no longer exists");
    EXPECT_FALSE(actions.open(QUrl::fromLocalFile(m_dir.path() + "/gone.txt")));
    EXPECT_EQ(Testing::logCount(log, "because it no longer exists"), gone + 1);
    EXPECT_FALSE(actions.open(QUrl("https://example.invalid/a.pdf")));
    EXPECT_FALSE(actions.reveal(QUrl("sftp://host/a.pdf")));
    // Still the one URL from the first open(): neither the missing file nor the remote ones
    // reached the opener.
    EXPECT_EQ(handedOver.size(), 1);

    // A refusal by the opener must come back as the result of open().
    DesktopFileActions refusing(QDBusConnection::sessionBus(), [](const QUrl&) { return false; });
    EXPECT_FALSE(refusing.open(QUrl::fromLocalFile(m_file)));
}

TEST_F(FileActions, RevealAsksTheFileManagerOnTheBus)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "needs a session bus (the test runner starts a private one)";
    BusStandIn manager(QStringLiteral("standin-filemanager"));
    // The name must be owned before reveal() is called, or the request would take the fallback
    // path.
    ASSERT_TRUE(manager.own(kFileManager));
    QList<QVariantList> calls;
    manager.onCall("/org/freedesktop/FileManager1", kFileManager, "ShowItems", [&](const QDBusMessage& message) {
        calls << message.arguments();
        return QVariantList();
    });

    DesktopFileActions actions(QDBusConnection::sessionBus(), recorder());
    QSignalSpy revealed(&actions, &DesktopFileActions::revealed);
    // True says only that the request was taken on. The signal's second argument tells the
    // outcome: true when the file manager answered, false when the folder was opened instead.
    ASSERT_TRUE(actions.reveal(QUrl::fromLocalFile(m_file)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !revealed.isEmpty(); }, kWaitMs));
    EXPECT_TRUE(revealed.first().at(1).toBool());
    ASSERT_EQ(calls.size(), 1);
    // The file manager gets a list with one encoded URL, in which a space is "%20" and "#" is
    // "%23".
    EXPECT_EQ(calls.first().at(0).toStringList(),
              QStringList{QString::fromUtf8(QUrl::fromLocalFile(m_file).toEncoded())});
    EXPECT_EQ(calls.first().at(1).toString(), QString());
    EXPECT_TRUE(handedOver.isEmpty());
}

TEST_F(FileActions, RevealOpensTheFolderWithoutAFileManager)
{
    // No session bus at all, and a bus on which nobody serves the file manager's name.
    DesktopFileActions offline(QDBusConnection(QStringLiteral("not-connected")), recorder());
    // Without a connection the folder is opened inside reveal() itself, so the check needs no
    // event loop.
    EXPECT_TRUE(offline.reveal(QUrl::fromLocalFile(m_file)));
    EXPECT_EQ(handedOver, QList<QUrl>{QUrl::fromLocalFile(m_dir.path())});

    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "needs a session bus (the test runner starts a private one)";
    // Drops the folder recorded by the offline half, which would otherwise make the last
    // comparison see two entries.
    handedOver.clear();
    DesktopFileActions actions(QDBusConnection::sessionBus(), recorder());
    QSignalSpy revealed(&actions, &DesktopFileActions::revealed);
    ASSERT_TRUE(actions.reveal(QUrl::fromLocalFile(m_file)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !revealed.isEmpty(); }, kWaitMs));
    EXPECT_FALSE(revealed.first().at(1).toBool());
    EXPECT_EQ(handedOver, QList<QUrl>{QUrl::fromLocalFile(m_dir.path())});
}

TEST(FileActionsUriList, OneEncodedUrlALine)
{
    // Every line ends in CRLF, the last one too, and an accented letter is encoded as its UTF-8
    // bytes, so é becomes "%C3%A9". An empty list gives no bytes at all.
    const QByteArray list = Platform::FileActions::uriList(
        {QUrl::fromLocalFile("/home/u/a b.txt"), QUrl::fromLocalFile("/home/u/r\xC3\xA9sum\xC3\xA9 #1.pdf")});
    EXPECT_EQ(list, QByteArray("file:///home/u/a%20b.txt\r\nfile:///home/u/r%C3%A9sum%C3%A9%20%231.pdf\r\n"));
    EXPECT_TRUE(Platform::FileActions::uriList({}).isEmpty());
}

} // namespace
