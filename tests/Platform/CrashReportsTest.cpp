#include "Platform/CrashReports.h"

#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Platform::FolderCrashReports;

// A report of ours with `frames` functions of the program and one of a library between them.
QByteArray reportText(const QString& version, const QString& signal, int frames)
{
    QByteArray text = "Quillmere crash report\nversion: " + version.toUtf8() +
                      "\nexecutable: /usr/bin/quillmere\nsignal: 6 " + signal.toUtf8() + "\ntime: 1\nbacktrace:\n";
    text += "/lib/x86_64-linux-gnu/libc.so.6(raise+0x1)[0x7f00]\n";
    for (int i = 0; i < frames; ++i)
        text += "/usr/bin/quillmere(f" + QByteArray::number(i) + "+0x1)[0x" + QByteArray::number(i + 1) + "]\n";
    return text;
}

struct ReportFolder {
    QTemporaryDir dir;
    void put(const QString& name, const QByteArray& text, const QDateTime& modified) const
    {
        QFile file(dir.path() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        // Written out first: a write after it would make the time "now" again.
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
};

TEST(CrashReports, TheNewestReportOfTheLastFourteenDays)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    const auto daysAgo = [&](double days) { return now.addSecs(qint64(-days * 86400)); };

    ReportFolder folder;
    FolderCrashReports reports(folder.dir.path());
    EXPECT_FALSE(reports.latest(now));

    // Only an old one: nothing to report.
    folder.put("Quillmere-old.crash", reportText("0.1", "SIGILL", 1), daysAgo(14.01));
    EXPECT_FALSE(reports.latest(now));

    // The later date wins whatever the name; names are matched by their exact prefix and suffix.
    folder.put("Quillmere-b.crash", reportText("0.2", "SIGSEGV", 7), daysAgo(1));
    folder.put("Quillmere-a.crash", reportText("0.3", "SIGABRT", 2), daysAgo(0.5));
    folder.put("quillmere-lower.crash", reportText("9", "SIGFPE", 1), daysAgo(0.1));
    folder.put("Quillmere-wrong.ips", reportText("9", "SIGFPE", 1), daysAgo(0.1));
    folder.put("Quillmere-wrong.crash.txt", reportText("9", "SIGFPE", 1), daysAgo(0.1));
    const auto latest = reports.latest(now);
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->version, "0.3");
    EXPECT_EQ(latest->type, "SIGABRT");
    EXPECT_EQ(latest->frames, QStringList({"f0", "f1"}));
    EXPECT_EQ(latest->date, daysAgo(0.5));
    EXPECT_EQ(latest->count, 2);

    // Every frame of the program's own is kept, in order.
    folder.put("Quillmere-c.crash", reportText("0.4", "SIGSEGV", 7), daysAgo(0.2));
    EXPECT_EQ(reports.latest(now)->frames.size(), 7);
    EXPECT_EQ(reports.latest(now)->count, 3);

    // The newest one being unreadable as a report makes it none, not an older one.
    folder.put("Quillmere-d.crash", "{\"app_version\":\"1\"}", daysAgo(0.1));
    EXPECT_FALSE(reports.latest(now));

    EXPECT_FALSE(FolderCrashReports(folder.dir.path() + "/missing").latest(now));
}

struct Probe {
    QProcess::ExitStatus status = QProcess::NormalExit;
    QString errors;
};

Probe crash(const QString& mode, const QString& folder)
{
    QProcess probe;
    probe.start(QStringLiteral(QM_CRASH_PROBE), {mode, folder, QStringLiteral("9.8.7 (65)")});
    EXPECT_TRUE(probe.waitForFinished(30000));
    return {probe.exitStatus(), QString::fromLocal8Bit(probe.readAllStandardError())};
}

TEST(CrashHandler, AProgramKilledByASignalLeavesAReport)
{
    struct Case {
        const char* mode;
        const char* type;
        const char* innermost;  // the first frame of the program's own
    };
    const Case cases[] = {
        {"segv", "SIGSEGV", "crashProbeWriteThroughNull()"},
        {"abort", "SIGABRT", "crashProbeAbort()"},
        // The handler runs on a stack of its own when the program's is used up.
        {"overflow", "SIGSEGV", "crashProbeRecurse(int)"},
    };
    QTemporaryDir dir;
    const QString folder = dir.path() + "/state/quillmere/crashes";
    int count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const Probe probe = crash(c.mode, folder);
        // The signal still ends the program: it is not turned into a normal exit.
        EXPECT_EQ(probe.status, QProcess::CrashExit) << probe.errors.toStdString();
        ++count;

        const auto latest = FolderCrashReports(folder).latest(QDateTime::currentDateTime());
        ASSERT_TRUE(latest);
        EXPECT_EQ(latest->version, "9.8.7 (65)");
        EXPECT_EQ(latest->type, c.type);
        ASSERT_FALSE(latest->frames.isEmpty());
        EXPECT_EQ(latest->frames.first(), c.innermost);
        if (QLatin1String(c.mode) != QLatin1String("overflow")) {
            EXPECT_TRUE(latest->frames.contains("main")) << latest->frames.join(" < ").toStdString();
        }
        EXPECT_EQ(latest->count, count);
        // Newest first by modification time: make the next one unmistakably newer.
        for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files)) {
            QFile file(info.filePath());
            file.open(QIODevice::ReadWrite);
            file.setFileTime(info.lastModified().addSecs(-10), QFileDevice::FileModificationTime);
        }
    }
    const QFileInfo folderInfo(folder);
    EXPECT_EQ(folderInfo.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files)) {
        EXPECT_TRUE(info.fileName().startsWith("Quillmere-") && info.fileName().endsWith(".crash"));
        EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }
}

} // namespace
