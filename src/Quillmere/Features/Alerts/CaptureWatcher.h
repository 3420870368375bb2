#pragma once

#include "Base/NotchToast.h"

#include <QFuture>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QUrl>

class Prefs;

namespace Platform {
class CaptureSource;
class Clock;
} // namespace Platform

/// Watches for new screen captures and flashes a toast for each. The toasts go out through
/// `toast`, which the Shell hands to the notch surface. GUI thread only.
class CaptureWatcher final : public QObject {
    Q_OBJECT

public:
    /// A recording's picture is never larger than this.
    static constexpr QSize kVideoBound{160, 160};
    /// Captures made longer ago than this get no toast (moved or copied old files).
    static constexpr double kMostAge = 30.0;
    /// The demo's picture when no capture is known: the desktop's default background.
    static inline const QString kDemoPicture = QStringLiteral("/usr/share/images/desktop-base/default");

    CaptureWatcher(Platform::CaptureSource& source, Platform::Clock& clock, Prefs& prefs, QObject* parent = nullptr);

    /// Starts watching the screenshot folders. Called once at launch; the captures that exist
    /// by then never get a toast.
    void start();
    /// Flashes a sample capture toast: the newest capture known, else kDemoPicture. Not
    /// gated by the capture preference.
    void demo();

    /// The picture of a capture toast, made on a worker thread: for a video the frame at time
    /// zero, turned as the stream asks and fitted within kVideoBound; for any other file the
    /// image it holds. The result is a null image when there is none (not a local file, not
    /// readable, no frame). Continue with `.then(context, ...)` to take it on the GUI thread.
    static QFuture<QImage> thumbnail(const QUrl& url, bool video);
    /// The same work, blocking; runs on the caller's thread.
    static QImage makeThumbnail(const QUrl& url, bool video);

signals:
    /// A toast to flash in the notch.
    void toast(const NotchToast& toast);

private:
    void added(const QStringList& paths);

    Platform::CaptureSource& m_source;
    Platform::Clock& m_clock;
    Prefs& m_prefs;
    QSet<QString> m_seen;
    bool m_ready = false;
};
