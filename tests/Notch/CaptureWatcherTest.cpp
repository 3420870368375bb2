#include "Features/Alerts/CaptureWatcher.h"

#include "FakeCaptureSource.h"
#include "FakeClock.h"
#include "QtPrinters.h"
#include "TempPrefs.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

// A watcher over a fed source; the clock stands at a fixed moment, and files are dated
// relative to it.
struct Watch {
    Testing::FakeClock clock;
    Testing::FakeCaptureSource source;
    Testing::TempPrefs temp;
    QTemporaryDir dir;
    CaptureWatcher watcher{source, clock, temp.prefs};
    QStringList shown;

    Watch()
    {
        QObject::connect(&watcher, &CaptureWatcher::toast, &watcher,
                         [this](const NotchToast& toast) { shown << toast.description(); });
    }

    // A file made `age` seconds before the clock's now (its modification time).
    QString file(const QString& name, double age = 0)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.flush();
        EXPECT_TRUE(f.setFileTime(clock.now().addMSecs(qint64(-age * 1000)), QFileDevice::FileModificationTime));
        return path;
    }
};

TEST(CaptureWatcher, NewCapturesGetOneToastEach)
{
    Watch w;
    w.watcher.start();
    EXPECT_EQ(w.source.starts, 1);
    const QString shot = w.file("Screenshot from 2026-03-02 09-00-00.png");
    const QString recording = w.file("Screencast.MKV", 2);
    const QString webm = w.file("clip.webm");
    w.source.add({shot, recording});
    // Reported again (a second change of the folder): nothing new.
    w.source.add({shot});
    w.source.add({webm});
    EXPECT_EQ(w.shown,
              (QStringList{NotchToast::capture(QUrl::fromLocalFile(shot), false).description(),
                           NotchToast::capture(QUrl::fromLocalFile(recording), true).description(),
                           NotchToast::capture(QUrl::fromLocalFile(webm), true).description()}));
}

TEST(CaptureWatcher, OldUnreadableAndSwitchedOffCapturesAreRecordedWithoutToast)
{
    Watch w;
    w.watcher.start();
    // Made 31 s ago (a capture moved or copied in with its date): no toast.
    const QString old = w.file("old.png", 31);
    // Gone before it could be read: its date counts as long ago.
    const QString gone = w.dir.filePath("gone.png");
    w.source.add({old, gone});
    EXPECT_TRUE(w.shown.isEmpty());

    // Switched off: nothing, and switching on later does not announce it.
    const QString quiet = w.file("quiet.png");
    w.temp.prefs.setAlertCapture(false);
    w.source.add({quiet});
    w.temp.prefs.setAlertCapture(true);
    w.source.add({quiet, old});
    EXPECT_TRUE(w.shown.isEmpty());

    // Just inside the limit, and a file dated after the clock's now: both new.
    const QString recent = w.file("recent.png", 29);
    const QString ahead = w.file("ahead.png", -60);
    w.source.add({recent, ahead});
    EXPECT_EQ(w.shown,
              (QStringList{NotchToast::capture(QUrl::fromLocalFile(recent), false).description(),
                           NotchToast::capture(QUrl::fromLocalFile(ahead), false).description()}));
}

TEST(CaptureWatcher, NothingIsTakenBeforeStart)
{
    Watch w;
    const QString early = w.file("early.png");
    w.source.add({early});
    w.watcher.start();
    w.source.add({early});
    EXPECT_EQ(w.shown.size(), 1);
}

TEST(CaptureWatcher, DemoShowsTheNewestCaptureElseTheDesktopPicture)
{
    Watch w;
    w.watcher.start();
    w.temp.prefs.setAlertCapture(false);
    w.watcher.demo();
    const QString shot = w.file("shot.png", 3600);
    w.source.add({shot});
    w.watcher.demo();
    EXPECT_EQ(w.shown,
              (QStringList{NotchToast::capture(QUrl::fromLocalFile(CaptureWatcher::kDemoPicture), false).description(),
                           NotchToast::capture(QUrl::fromLocalFile(shot), false).description()}));
}

} // namespace
