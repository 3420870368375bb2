/*
 * Shows a file's type icon immediately and swaps in a thumbnail if one arrives. Setting the url or
 * size to a new value, or completing the component, leads to load(), which replaces both the image
 * and the flag telling what it is.
 */
#include "Features/Files/FilePicture.h"

#include "Platform/FileThumbnails.h"
#include "Platform/QmlInstances.h"

void FilePicture::setUrl(const QUrl& url)
{
    if (url == m_url)
        return;
    m_url = url;
    emit urlChanged();
    load();
}

void FilePicture::setSize(QSize size)
{
    if (size == m_size)
        return;
    m_size = size;
    emit sizeChanged();
    load();
}

void FilePicture::componentComplete()
{
    m_complete = true;
    load();
}

void FilePicture::load()
{
    // QML assigns the initial properties before completion; waiting for componentComplete() gives
    // one load with the final url and size instead of one per property.
    if (!m_complete)
        return;
    Platform::FileThumbnails* thumbnails = Platform::QmlInstances::of<Platform::FileThumbnails>(this);
    m_image = thumbnails && m_url.isValid() ? thumbnails->icon(m_url, m_size) : QImage();
    m_thumbnail = false;
    emit imageChanged();
    if (!thumbnails || !m_url.isValid())
        return;
    // Only the newest request of this asker is answered, so a tile whose file changed never
    // shows the old file's picture.
    thumbnails->request(m_url, m_size, this, [this](const Platform::FilePicture& picture) {
        using Source = Platform::FilePicture::Source;
        // An answer without a real thumbnail leaves the icon set above in place.
        if (picture.image.isNull() || picture.source == Source::None || picture.source == Source::Icon)
            return;
        m_image = picture.image;
        m_thumbnail = true;
        emit imageChanged();
    });
}
