#pragma once

#include <QObject>
#include <QSet>
#include <QStringList>

#include "Platform/Clock.h"

#include <functional>

class QFileSystemWatcher;

namespace Platform {

/// Where the desktop saves screenshots and screen recordings: the XDG pictures folder and its
/// "Screenshots", the videos folder's "Screencasts", and the folders the desktop's screenshot
/// tools are set to (GNOME's gnome-screenshot key, KDE Spectacle's configuration) where they
/// can be read. Existing folders and folders that do not exist yet alike; no duplicates.
QStringList captureFolders();
/// The same without the gnome-screenshot key, which takes a process to read: what the
/// launch watches at once, adding that key's folder when `readGnomeScreenshotFolder` is done.
QStringList captureFoldersAtOnce();

/// The folder set in `org.gnome.gnome-screenshot auto-save-directory`, read with `gsettings`
/// when it is installed; empty otherwise.
QString gnomeScreenshotFolder();
/// The same without waiting: `done` is called once on `context`'s thread with the folder
/// (empty when unset, unreadable or gsettings is missing), unless `context` goes first.
void readGnomeScreenshotFolder(QObject* context, std::function<void(const QString&)> done);
/// The image and video folders set in Spectacle's configuration file (spectaclerc).
QStringList spectacleFolders();
/// A folder named by a setting: a file:// URL or an absolute path, "~/" expanded; empty
/// for anything else.
QString folderFromSetting(const QString& value);

/// New screenshots and screen recordings saved into a set of folders. Files present when
/// watching starts are the starting point and never reported; a folder that does not exist
/// yet is watched for through its nearest existing parent, and the captures in it once it
/// appears count as new. GUI thread only.
class CaptureSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// Takes stock of the folders and starts watching them.
    virtual void start() = 0;
    /// The newest capture known, by modification time; empty when there is none.
    virtual QString newest() const = 0;

signals:
    /// New captures, in the order they were found; several that arrive together come in one
    /// batch.
    void added(const QStringList& paths);
};

/// A CaptureSource over QFileSystemWatcher (inotify).
class FolderCaptureSource final : public CaptureSource {
    Q_OBJECT

public:
    /// Captures found within `batchSeconds` of each other are reported together.
    static constexpr double kBatchSeconds = 0.3;

    FolderCaptureSource(QStringList folders, Clock& clock, QObject* parent = nullptr);

    void start() override;
    QString newest() const override;
    /// One more folder, watched like the first ones: its captures present now are the
    /// starting point. Nothing for an empty path or one already watched.
    void addFolder(const QString& folder);
    QStringList folders() const { return m_folders; }

private:
    void rescan(const QString& changed);
    QStringList capturesIn(const QString& folder) const;
    void watch(const QString& path);

    QStringList m_folders;
    Clock& m_clock;
    QFileSystemWatcher* m_watcher = nullptr;
    QSet<QString> m_known;
    QStringList m_pending;
    TimerHandle m_batch;
    bool m_started = false;
};

} // namespace Platform
