/*
 * Works out which folders screenshots and recordings are saved to, and reports the captures that
 * newly appear there. The list joins the standard picture and video folders with those set in the
 * desktop's screenshot tools, whose values go through folderFromSetting first. FolderCaptureSource
 * records the captures already present in m_known; each later directory change runs rescan, which
 * compares a fresh listing with m_known and gathers new paths in m_pending until a batch timer
 * emits them. The watcher exists only once start has run, so folders added earlier just join the
 * list.
 */
#include "Platform/CaptureFolders.h"

#include "NotchCore/CaptureFiles.h"
#include "Platform/Log.h"
#include "Platform/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace Platform {

QString folderFromSetting(const QString& value)
{
    const QString text = value.trimmed();
    if (text.startsWith(QLatin1String("file:"))) {
        const QUrl url(text);
        return url.isLocalFile() ? QDir::cleanPath(url.toLocalFile()) : QString();
    }
    // mid(1) drops the tilde but keeps the slash, so "~/Shots" becomes the home folder followed by
    // "/Shots". A bare "~" or "~name/x" is not expanded and ends as empty below.
    if (text.startsWith(QLatin1String("~/")))
        return QDir::cleanPath(Paths::home() + text.mid(1));
    if (QDir::isAbsolutePath(text))
        return QDir::cleanPath(text);
    return {};
}

namespace {

const QStringList kGsettingsArguments = {QStringLiteral("get"), QStringLiteral("org.gnome.gnome-screenshot"),
                                         QStringLiteral("auto-save-directory")};

// Expects a finished process. A killed or failed gsettings, or output that is no GVariant string,
// gives an empty folder, the same as an unset key.
QString folderFromGsettings(QProcess& process)
{
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    const auto value = NotchCore::gvariantString(process.readAllStandardOutput().toStdString());
    return value ? folderFromSetting(QString::fromStdString(*value)) : QString();
}

} // namespace

// Blocks the calling thread until gsettings ends, for about a second at most.
QString gnomeScreenshotFolder()
{
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty())
        return {};
    QProcess process;
    process.start(gsettings, kGsettingsArguments);
    // gsettings reads a local database: a second is plenty.
    if (!process.waitForFinished(1000)) {
        process.kill();
        // Reaps the killed process briefly before the QProcess is destroyed at the end of the
        // scope.
        process.waitForFinished(100);
        return {};
    }
    return folderFromGsettings(process);
}

void readGnomeScreenshotFolder(QObject* context, std::function<void(const QString&)> done)
{
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty()) {
        // Queued even though the answer is already known, so `done` never runs before this
        // function has returned.
        QMetaObject::invokeMethod(
            context, [done = std::move(done)] { done({}); }, Qt::QueuedConnection);
        return;
    }
    // Owned by `context`, so when that goes first the process and its timer go with it and `done`
    // is not called.
    auto* process = new QProcess(context);
    // The same second as the waiting read; a hung gsettings gives no folder.
    auto* limit = new QTimer(process);
    limit->setSingleShot(true);
    // The kill makes finished() arrive with a crash exit, which folderFromGsettings turns into an
    // empty folder; `done` is therefore still called once.
    QObject::connect(limit, &QTimer::timeout, process, [process] { process->kill(); });
    QObject::connect(process, &QProcess::finished, context, [process, done] {
        const QString folder = folderFromGsettings(*process);
        process->deleteLater();
        done(folder);
    });
    // Connected before start(), which may report a failed start from within the call. deleteLater
    // keeps the process and its child timer alive for the lines that follow.
    QObject::connect(process, &QProcess::errorOccurred, context, [process, done](QProcess::ProcessError error) {
        // A crash or a kill ends in finished() too; only a failed start does not.
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        done({});
    });
    process->start(gsettings, kGsettingsArguments);
    limit->start(1000);
}

QStringList spectacleFolders()
{
    QFile file(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
               + QStringLiteral("/spectaclerc"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const std::string text = file.readAll().toStdString();
    QStringList out;
    // Group and key pairs in the order their folders are returned; a key that is missing or holds
    // no usable folder is skipped.
    const std::pair<const char*, const char*> keys[] = {
        {"ImageSave", "imageSaveLocation"},
        {"VideoSave", "videoSaveLocation"},
        {"General", "default-save-location"},
    };
    for (const auto& [group, key] : keys)
        if (const auto value = NotchCore::iniValue(text, group, key)) {
            const QString folder = folderFromSetting(QString::fromStdString(*value));
            if (!folder.isEmpty())
                out << folder;
        }
    return out;
}

namespace {

QStringList captureFoldersWith(const QString& gnomeFolder)
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    QStringList out;
    // Duplicates are compared after cleaning, so "/a/Pictures/" and "/a/Pictures" count once. The
    // empty check looks at the raw value, so an unset folder adds nothing.
    auto add = [&out](const QString& folder) {
        const QString clean = QDir::cleanPath(folder);
        if (!folder.isEmpty() && !out.contains(clean))
            out << clean;
    };
    if (!pictures.isEmpty()) {
        add(pictures);
        add(pictures + QStringLiteral("/Screenshots"));
    }
    if (!videos.isEmpty())
        add(videos + QStringLiteral("/Screencasts"));
    add(gnomeFolder);
    for (const QString& folder : spectacleFolders())
        add(folder);
    return out;
}

} // namespace

QStringList captureFolders()
{
    return captureFoldersWith(gnomeScreenshotFolder());
}

QStringList captureFoldersAtOnce()
{
    return captureFoldersWith({});
}

FolderCaptureSource::FolderCaptureSource(QStringList folders, Clock& clock, QObject* parent)
    : CaptureSource(parent), m_folders(std::move(folders)), m_clock(clock)
{
}

void FolderCaptureSource::start()
{
    if (m_started)
        return;
    m_started = true;
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &FolderCaptureSource::rescan);
    for (const QString& folder : m_folders) {
        // Captures in a folder that is missing now are not recorded, so they count as new when it
        // appears.
        if (QFileInfo(folder).isDir())
            for (const QString& path : capturesIn(folder))
                m_known.insert(path);
        watch(folder);
    }
    if (m_watcher->directories().isEmpty())
        Log::info(QStringLiteral("Cannot watch for screen captures because none of their folders can be watched"));
}

void FolderCaptureSource::addFolder(const QString& folder)
{
    const QString clean = QDir::cleanPath(folder);
    if (folder.isEmpty() || m_folders.contains(clean))
        return;
    m_folders << clean;
    // Before start the folder only joins the list, and start takes stock of it with the others.
    if (!m_started)
        return;
    if (QFileInfo(clean).isDir())
        for (const QString& path : capturesIn(clean))
            m_known.insert(path);
    watch(clean);
}

void FolderCaptureSource::watch(const QString& folder)
{
    // A missing folder is watched through its nearest existing parent until it appears.
    QString path = folder;
    // With "/a/Pictures/Screenshots" missing, "/a/Pictures" is watched instead. The climb ends at
    // the root, whose parent is itself. rescan calls this again on each change, which moves the
    // watch down as the folders appear.
    while (!QFileInfo(path).isDir()) {
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path)
            return;
        path = parent;
    }
    if (!m_watcher->directories().contains(path))
        m_watcher->addPath(path);
}

QStringList FolderCaptureSource::capturesIn(const QString& folder) const
{
    QStringList out;
    // Time order is newest first, so Reversed lists the oldest first and new captures are reported
    // in the order they were saved within a folder.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Time | QDir::Reversed);
    for (const QFileInfo& info : entries)
        if (NotchCore::captureKind(info.fileName().toStdString()))
            out << info.absoluteFilePath();
    return out;
}

void FolderCaptureSource::rescan(const QString& changed)
{
    // Only the folder that changed, or the folders that may have appeared under it.
    const QString under = changed.endsWith(QLatin1Char('/')) ? changed : changed + QLatin1Char('/');
    for (const QString& folder : m_folders) {
        if (folder != changed && !folder.startsWith(under))
            continue;
        watch(folder);
        if (!QFileInfo(folder).isDir())
            continue;
        for (const QString& path : capturesIn(folder)) {
            if (m_known.contains(path))
                continue;
            // Recorded as soon as it is found, so a second change before the batch goes out does
            // not list the path twice. Paths are never removed, so a file saved again under a
            // known path is not reported.
            m_known.insert(path);
            m_pending << path;
        }
    }
    // A running timer is not restarted: captures found meanwhile join its batch, and a steady
    // stream cannot put the report off.
    if (m_pending.isEmpty() || m_batch.isActive())
        return;
    m_batch = m_clock.after(kBatchSeconds, this, [this] {
        // Emptied before the signal, so captures found while the receivers run start a batch of
        // their own.
        const QStringList batch = std::exchange(m_pending, {});
        if (!batch.isEmpty())
            emit added(batch);
    });
}

// Reads the folders afresh rather than m_known, so it also works before start. On equal times the
// first one found wins.
QString FolderCaptureSource::newest() const
{
    QString best;
    QDateTime bestTime;
    for (const QString& folder : m_folders)
        for (const QString& path : capturesIn(folder)) {
            const QDateTime modified = QFileInfo(path).lastModified();
            if (best.isEmpty() || modified > bestTime) {
                best = path;
                bestTime = modified;
            }
        }
    return best;
}

} // namespace Platform
