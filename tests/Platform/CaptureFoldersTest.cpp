/*
 * Drives the folder watcher against real temporary folders, and checks how capture folders are
 * worked out from desktop settings. The watcher needs two kinds of time: the real event loop
 * delivers the file system's change notices, and the fake clock then makes the batch due. The
 * settings tests swap environment variables, settings files and the gsettings program, so that the
 * machine's own desktop does not decide the result.
 */
#include "Platform/CaptureFolders.h"

#include "FakeClock.h"
#include "LogCount.h"
#include "XdgFixture.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

namespace {

using Platform::FolderCaptureSource;

void touch(const QString& path, const QByteArray& bytes = "x")
{
    // Missing parent folders are made too, which is how a watched folder comes into being halfway
    // through a test.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Waits until the watcher has seen the folders change and the batch is due, then lets it run.
QStringList nextBatch(Testing::FakeClock& clock, QSignalSpy& added)
{
    const qsizetype before = added.size();
    for (int i = 0; i < 100 && added.size() == before; ++i) {
        // Real time first, for the change notice, then fake time for the batch. At most 100 rounds
        // of 20 ms, so about two seconds before giving up.
        QTest::qWait(20);
        clock.advance(FolderCaptureSource::kBatchSeconds);
    }
    // An empty list means that no batch came, which fails the caller's comparison.
    return added.size() > before ? added.last().first().toStringList() : QStringList();
}

TEST(FolderCaptureSource, ReportsOnlyNewCapturesInBatches)
{
    Testing::FakeClock clock;
    QTemporaryDir root;
    const QString pictures = root.path() + "/Pictures", shots = pictures + "/Screenshots";
    const QString casts = root.path() + "/Videos/Screencasts";
    touch(pictures + "/old.png");
    touch(pictures + "/holiday.txt");

    // At this point only the first of the three folders exists.
    FolderCaptureSource source({pictures, shots, casts}, clock);
    QSignalSpy added(&source, &Platform::CaptureSource::added);
    source.start();
    // A file from before the start counts as the newest capture but is never expected in a batch.
    EXPECT_EQ(source.newest(), pictures + "/old.png");

    // Two captures at once come in one batch; other files and hidden ones do not count.
    touch(pictures + "/Screenshot 1.png");
    touch(pictures + "/.goutputstream-AB12.png");
    touch(pictures + "/notes.md");
    touch(pictures + "/Screenshot 2.JPG");
    const QStringList first = nextBatch(clock, added);
    // Compared as sets, because the order within a batch is left open.
    EXPECT_EQ(QSet<QString>(first.begin(), first.end()),
              (QSet<QString>{pictures + "/Screenshot 1.png", pictures + "/Screenshot 2.JPG"}));

    // A folder that appears later is picked up, with the capture that made it.
    touch(shots + "/Screenshot 3.png");
    EXPECT_EQ(nextBatch(clock, added), QStringList{shots + "/Screenshot 3.png"});
    touch(casts + "/Screencast.webm");
    EXPECT_EQ(nextBatch(clock, added), QStringList{casts + "/Screencast.webm"});

    // A capture is reported once, even when written again.
    touch(shots + "/Screenshot 3.png", "more");
    // This new file makes sure that a batch comes, so the rewritten one can be seen to be missing
    // from it.
    touch(shots + "/Screenshot 4.png");
    EXPECT_EQ(nextBatch(clock, added), QStringList{shots + "/Screenshot 4.png"});
    EXPECT_FALSE(source.newest().isEmpty());

    // A folder added while watching: what it holds then is the starting point, as at start.
    const QString tool = root.path() + "/Tool";
    touch(tool + "/before.png");
    // The same folder with and without the trailing slash: after.png must still be reported once,
    // under the path without a doubled slash.
    source.addFolder(tool + "/");
    source.addFolder(tool);
    touch(tool + "/after.png");
    EXPECT_EQ(nextBatch(clock, added), QStringList{tool + "/after.png"});
}

TEST(CaptureFolders, FromTheUserFoldersAndTheScreenshotTools)
{
    XdgFixture xdg;
    EnvGuard path("PATH", QByteArray("/nonexistent")); // no gsettings
    const QString home = xdg.root() + "/home";
    xdg.writeFile(xdg.configHome() + "/user-dirs.dirs",
                  "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_VIDEOS_DIR=\"$HOME/Videos\"\n");
    xdg.writeFile(xdg.configHome() + "/spectaclerc",
                  "[ImageSave]\nimageSaveLocation=file://" + home.toUtf8()
                      + "/Shots/\n"
                        "[VideoSave]\nvideoSaveLocation=file://"
                      + home.toUtf8() + "/Bilder/\n");
    const QStringList folders = Platform::captureFolders();
    EXPECT_EQ(
        folders,
        (QStringList{home + "/Bilder", home + "/Bilder/Screenshots", home + "/Videos/Screencasts", home + "/Shots"}));
}

TEST(CaptureFolders, GnomeScreenshotFolderReadWithoutWaiting)
{
    // A stand-in gsettings on PATH: what it prints and how it exits.
    struct Case {
        const char* script;
        const char* folder;
    };
    for (const Case c : {Case{"echo \"'file:///srv/My%20Shots/'\"", "/srv/My Shots"}, Case{"echo \"''\"", ""},
                         Case{"echo 'No such schema' >&2; exit 1", ""}, Case{"kill -9 $$", ""}, Case{nullptr, ""}}) {
        QTemporaryDir bin;
        if (c.script) {
            QFile file(bin.path() + "/gsettings");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("#!/bin/sh\n") + c.script + "\n");
            // Closed before it is run: the text must be on disk, and Linux refuses to execute a
            // file that is open for writing.
            file.close();
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        }
        EnvGuard path("PATH", bin.path().toUtf8()); // the script needs only the shell's builtins
        const QString label = QString::fromUtf8(c.script ? c.script : "no gsettings");
        QObject context;
        // Optional, to tell an answer with an empty folder from no answer at all.
        std::optional<QString> read;
        Platform::readGnomeScreenshotFolder(&context, [&](const QString& folder) { read = folder; });
        EXPECT_FALSE(read) << "the answer waits for the event loop: " << label.toStdString();
        for (int i = 0; i < 250 && !read; ++i)
            QTest::qWait(20);
        EXPECT_EQ(read.value_or("(no answer)"), QString::fromUtf8(c.folder)) << label.toStdString();
        // The direct call must agree with what the callback was given.
        EXPECT_EQ(Platform::gnomeScreenshotFolder(), QString::fromUtf8(c.folder)) << label.toStdString();
    }
}

TEST(CaptureFolders, FolderFromSetting)
{
    EnvGuard home("HOME", "/home/u");
    struct Case {
        const char* value;
        const char* folder;
    };
    // A file URL is decoded, "~" becomes HOME and ".." is resolved, while a relative path, a web
    // address and an empty setting give an empty string.
    for (const Case c :
         {Case{"file:///home/u/My%20Shots/", "/home/u/My Shots"}, Case{"~/Shots", "/home/u/Shots"},
          Case{"/tmp/x/../y", "/tmp/y"}, Case{"relative/dir", ""}, Case{"https://example.org/x", ""}, Case{"", ""}})
        EXPECT_EQ(Platform::folderFromSetting(QString::fromUtf8(c.value)), QString::fromUtf8(c.folder)) << c.value;
}

} // namespace
