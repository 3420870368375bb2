#include "Notch/CaptureThumbLoader.h"

#include "Features/Alerts/CaptureWatcher.h"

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
    // The context drops the continuation once this object is gone; the generation drops the
    // result of a url that has been replaced since. A finished future runs the continuation at
    // once, inside setUrl(); the result is always handed on from the event loop instead.
    CaptureWatcher::thumbnail(m_url, m_video).then(this, [this, generation](const QImage& image) {
        QMetaObject::invokeMethod(
            this, [this, generation, image] { apply(generation, image); }, Qt::QueuedConnection);
    });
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
