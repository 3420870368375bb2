#include "Features/Alerts/CaptureWatcher.h"

#include "Base/Prefs.h"
#include "NotchCore/CaptureFiles.h"
#include "Platform/CaptureFolders.h"
#include "Platform/Clock.h"
#include "Platform/Log.h"
#include "Platform/VideoFrame.h"

#include <QFileInfo>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>

namespace {

// When the file was made. Not every file system keeps a birth time; and a copy that kept
// its modification time (cp -p, a file manager's copy) is as old as that.
QDateTime madeAt(const QString& path)
{
    const QFileInfo info(path);
    const QDateTime born = info.birthTime();
    const QDateTime modified = info.lastModified();
    if (born.isValid() && modified.isValid())
        return std::min(born, modified);
    return born.isValid() ? born : modified;
}

} // namespace

CaptureWatcher::CaptureWatcher(Platform::CaptureSource& source, Platform::Clock& clock, Prefs& prefs, QObject* parent)
    : QObject(parent), m_source(source), m_clock(clock), m_prefs(prefs)
{
}

void CaptureWatcher::start()
{
    if (m_ready)
        return;
    connect(&m_source, &Platform::CaptureSource::added, this, &CaptureWatcher::added);
    // The source takes stock of the folders as it starts; what it finds is never reported.
    m_source.start();
    m_ready = true;
}

void CaptureWatcher::added(const QStringList& paths)
{
    if (!m_ready)
        return;
    for (const QString& path : paths) {
        if (m_seen.contains(path))
            continue;
        m_seen.insert(path);
        const QDateTime made = madeAt(path);
        // An unreadable date counts as long ago; a date in the future counts as new.
        if (!made.isValid() || made.msecsTo(m_clock.now()) >= qint64(kMostAge * 1000))
            continue;
        if (!m_prefs.alertCapture())
            continue;
        const auto kind = NotchCore::captureKind(QFileInfo(path).fileName().toStdString());
        emit toast(NotchToast::capture(QUrl::fromLocalFile(path), kind == NotchCore::CaptureKind::recording));
    }
}

void CaptureWatcher::demo()
{
    QString path = m_source.newest();
    if (path.isEmpty())
        path = kDemoPicture;
    emit toast(NotchToast::capture(QUrl::fromLocalFile(path), false));
}

QFuture<QImage> CaptureWatcher::thumbnail(const QUrl& url, bool video)
{
    return QtConcurrent::run([url, video] {
        try {
            return makeThumbnail(url, video);
        } catch (const std::exception& e) {
            Log::info(QStringLiteral("CaptureWatcher: thumbnail failed: ") + QString::fromUtf8(e.what()));
        } catch (...) {
            Log::info(QStringLiteral("CaptureWatcher: thumbnail failed"));
        }
        return QImage();
    });
}

QImage CaptureWatcher::makeThumbnail(const QUrl& url, bool video)
{
    if (!url.isLocalFile())
        return {};
    const QString path = url.toLocalFile();
    if (video)
        return Platform::VideoFrame::first(path, kVideoBound);
    QImageReader reader(path);
    // Photos carry their orientation apart from the pixels; show them upright.
    reader.setAutoTransform(true);
    return reader.read();
}
