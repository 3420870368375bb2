#pragma once

#include <QImage>
#include <QQuickWindow>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>

class NotchManager;
class QQmlEngine;
class QQuickItem;

/// Notch views drawn in windows that are never shown, for the developer tools' pictures.
/// GUI thread only.
namespace OffscreenRender {

/// The cut-out size of the first notch-style screen; `fallback` when no screen has one.
QSizeF baseSize(const NotchManager* manager, QSizeF fallback);

/// A view made from `url` with its initial properties inside a window that is never shown,
/// `size` points large, transparent where the view draws nothing. Null on a QML error
/// (logged).
struct View {
    std::unique_ptr<QQuickWindow> window;
    QQuickItem* item = nullptr;
};
View make(QQmlEngine& engine, const QUrl& url, const QVariantMap& properties, QSizeF size);

/// Runs the event loop for `seconds`: timers, posted events and animations go on meanwhile.
void spin(double seconds);

/// Lays the window out and renders it (with the platform's GPU path where it has one, so
/// shader effects such as blurs show) into an image with its transparency; then lets the
/// per-frame measures of the views (their probes) run, as after a frame on screen. Null
/// when nothing could be rendered.
QImage render(QQuickWindow& window);

/// Writes `image` as PNG to `path`; false when it cannot be encoded or written.
bool writePng(const QImage& image, const QString& path);

} // namespace OffscreenRender
