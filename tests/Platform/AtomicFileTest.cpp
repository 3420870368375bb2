/*
 * Runs atomic file replacement and the sweep of leftover temporaries against real files in a
 * throwaway folder. The first test writes the same path several times and reads the outcome back
 * through stat, the folder listing and the contents. The second fills a folder from a table of
 * names and ages, sweeps it once, and checks both the returned count and the fate of each name.
 */
#include "Platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace Platform;

namespace {

// A file that cannot be opened reads as empty, so a missing file shows up as a failed comparison
// with the expected text.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The age counts back from now: 7200 gives a modification time two hours in the past.
void makeFile(const QString& path, qint64 ageSeconds)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    // Written out first: a later flush would stamp the file afresh.
    file.flush();
    file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
}

TEST(AtomicFileTest, ReplacesWholeAndKeepsOrSetsThePermissions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    ASSERT_EQ(AtomicFile::write(path, "one", 0600), 0);
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // 0640 differs from the 0600 passed to the next write, so finding 0640 afterwards proves it
    // was taken from the existing file.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ASSERT_EQ(AtomicFile::write(path, "two", 0600), 0);
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "the user's permissions stay";
    // With false as the last argument the given mode wins over the existing one, so 0640 becomes
    // 0755.
    ASSERT_EQ(AtomicFile::write(path, "three", 0755, nullptr, false), 0);
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    EXPECT_EQ(readFile(path), "three");

    // A link is followed: the file it names changes, the link stays a link.
    const QString link = dir.filePath(QStringLiteral("link.json"));
    ASSERT_TRUE(QFile::link(path, link));
    ASSERT_EQ(AtomicFile::write(link, "four"), 0);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(path), "four");

    // A folder that does not exist: an error, nothing made.
    QString error;
    EXPECT_EQ(AtomicFile::write(dir.filePath(QStringLiteral("none/file")), "x", 0600, &error), ENOENT);
    EXPECT_FALSE(error.isEmpty());
    // Hidden files are listed too, because a temporary left behind would begin with a dot and
    // otherwise go unseen.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{QStringLiteral("link.json"), QStringLiteral("settings.json")}));
}

TEST(AtomicFileTest, RemovesOnlyStaleTemporariesOfOurs)
{
    QTemporaryDir dir;
    const QString own = QString::number(::getpid());
    // Far beyond any process id the kernel hands out.
    const QString gone = QStringLiteral("99999999");
    // Process 1 is always running, so its file stays at 5 seconds and goes only at 7200. A file
    // marked with a dead process or with our own goes even when 5 seconds old, and names without a
    // process id are judged by shape and age.
    const struct {
        QString name;
        qint64 age;
        bool removed;
    } cases[] = {
        {".defaults.json.quillmere-tmp-" + gone + "-Ab12Cd", 5, true},
        {".settings.json.quillmere-tmp-" + own + "-Ab12Cd", 5, true},
        {".token.quillmere-tmp-1-Ab12Cd", 5, false},
        {".token.quillmere-tmp-1-Zz99Yy", 7200, true},
        {".token.AbC123", 5, false},
        {".token.AbC124", 7200, true},
        {".quillmere-hook.q1W2e3", 7200, true},
        {"defaults.json.q1W2e3", 7200, true},
        {"defaults.json", 7200, false},
        {"settings.json.quillmere-backup-1700000000", 7200, false},
        {"notes.txt", 7200, false},
        {".other.quillmere-tmp-x-Ab12Cd", 7200, false},
        {"settings.json.q1W2e3", 7200, false},
        // Only the exact shapes count, however old.
        {".quillmere-tmp-1-Ab12Cd", 7200, false},
        {".x.quillmere-tmp--Ab12Cd", 7200, false},
        {".x.quillmere-tmp-1-Ab12C", 7200, false},
        {".x.quillmere-tmp-1-Ab12Cd7", 7200, false},
        {".x.quillmere-tmp-1-Ab_2Cd", 7200, false},
        {".x.quillmere-tmp-1x-Ab12Cd", 7200, false},
        {"x.quillmere-tmp-1-Ab12Cd", 7200, false},
        {".token.Ab12C", 7200, false},
        {"x.token.Ab12Cd", 7200, false},
        {".token.Ab12Cé", 7200, false},
        // A name that holds the marker twice is read by its last one.
        {".a.quillmere-tmp-1-Ab12Cd.quillmere-tmp-" + gone + "-Zz99Yy", 5, true},
    };
    for (const auto& c : cases)
        makeFile(dir.filePath(c.name), c.age);
    int expected = 0;
    // Each true adds one, which gives 7 for this table. The total checks the return value, and the
    // loop after it tells which name went wrong.
    for (const auto& c : cases)
        expected += c.removed;

    EXPECT_EQ(AtomicFile::removeStaleTemporaries(dir.path()), expected);
    for (const auto& c : cases)
        EXPECT_EQ(!QFile::exists(dir.filePath(c.name)), c.removed) << c.name.toStdString();
}

} // namespace
