#include "Features/Alerts/CaptureWatcher.h"

#include "Platform/Log.h"
#include "Platform/VideoFrame.h"

#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

void CaptureWatcher::start()
{
    Log::info(QStringLiteral("CaptureWatcher: the capture watcher is not built yet"));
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
