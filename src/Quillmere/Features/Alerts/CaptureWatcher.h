#pragma once

#include <QFuture>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QUrl>

/// Watches for new screen captures and flashes a toast for each.
class CaptureWatcher final : public QObject {
    Q_OBJECT

public:
    /// A recording's picture is never larger than this.
    static constexpr QSize kVideoBound{160, 160};

    explicit CaptureWatcher(QObject* parent = nullptr) : QObject(parent) { }

    /// Starts watching the screenshot folders. Called once at launch.
    void start();

    /// The picture of a capture toast, made on a worker thread: for a video the frame at time
    /// zero, turned as the stream asks and fitted within kVideoBound; for any other file the
    /// image it holds. The result is a null image when there is none (not a local file, not
    /// readable, no frame). Continue with `.then(context, ...)` to take it on the GUI thread.
    static QFuture<QImage> thumbnail(const QUrl& url, bool video);
    /// The same work, blocking; runs on the caller's thread.
    static QImage makeThumbnail(const QUrl& url, bool video);
};
