#include "Notch/CaptureThumbLoader.h"

#include "Features/Alerts/CaptureWatcher.h"

#include <QFutureWatcher>

CaptureThumbLoader::CaptureThumbLoader(QObject* parent) : QObject(parent)
{
}

void CaptureThumbLoader::setUrl(const QUrl& value)
{
    if (m_url == value)
        return;
    m_url = value;
    emit urlChanged();
    load();
}

void CaptureThumbLoader::setVideo(bool value)
{
    // The load follows the url alone: a capture's kind does not change under the same file.
    if (m_video == value)
        return;
    m_video = value;
    emit videoChanged();
}

void CaptureThumbLoader::classBegin()
{
    m_complete = false;
}

void CaptureThumbLoader::componentComplete()
{
    m_complete = true;
    load();
}

void CaptureThumbLoader::load()
{
    if (!m_complete)
        return;
    const quint64 generation = ++m_generation;
    // A watcher of this object's own, not then() with this as context: Qt 6.4 asserts when a
    // context is gone before the work ends. The watcher goes with this object, and reports
    // from the event loop, never inside setUrl(), even for work that has already finished.
    // The generation drops the result of a url that has been replaced since.
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        apply(generation, watcher->result());
    });
    watcher->setFuture(CaptureWatcher::thumbnail(m_url, m_video));
}

void CaptureThumbLoader::apply(quint64 generation, const QImage& image)
{
    if (generation != m_generation)
        return;
    if (m_image != image) {
        m_image = image;
        emit imageChanged();
    }
    emit loaded();
}
