/*
 * Paints an image cropped to a rounded rectangle, with a fill colour while there is none and an
 * optional border. setSource decodes the file on the global thread pool and queues the result back
 * to the application's thread, where setImage stores it and asks for a repaint. A generation
 * counter lets only the latest source deliver its result.
 */
#include "Notch/RoundedImage.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QThreadPool>

namespace {
// Thumbnails never need more than this.
constexpr QSize kBound(160, 160);
} // namespace

RoundedImage::RoundedImage(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void RoundedImage::setImage(const QImage& value)
{
    // Compares the pixels, so reloading an identical picture causes no repaint, though loaded is
    // still emitted.
    if (m_image == value)
        return;
    m_image = value;
    emit imageChanged();
    update();
}

void RoundedImage::setSource(const QUrl& value)
{
    if (m_source == value)
        return;
    m_source = value;
    emit sourceChanged();
    const quint64 generation = ++m_generation;
    // A URL that is not a local file leaves the path empty; the result is then a null image, which
    // clears the old picture.
    const QString path = value.isLocalFile() ? value.toLocalFile() : QString();
    QPointer<RoundedImage> self(this);
    QThreadPool::globalInstance()->start([self, generation, path] {
        const QImage image = path.isEmpty() ? QImage() : load(path, kBound);
        // The application object is the context because the item may be destroyed while the worker
        // runs. The worker only carries the pointer along; it is tested and used back on the
        // application's thread.
        QMetaObject::invokeMethod(
            qApp,
            [self, generation, image] {
                // A newer source, or a view that went away, drops this result.
                if (!self || self->m_generation != generation)
                    return;
                self->setImage(image);
                emit self->loaded();
            },
            Qt::QueuedConnection);
    });
}

QImage RoundedImage::load(const QString& path, QSize bound)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Shrinks while decoding and never enlarges: 640 by 320 becomes 160 by 80. An unknown size is
    // read in full.
    if (size.isValid() && (size.width() > bound.width() || size.height() > bound.height()))
        reader.setScaledSize(size.scaled(bound, Qt::KeepAspectRatio));
    return reader.read();
}

void RoundedImage::setRadius(double value)
{
    if (qFuzzyCompare(m_radius, value))
        return;
    m_radius = value;
    emit lookChanged();
    update();
}

void RoundedImage::setFill(const QColor& value)
{
    if (m_fill == value)
        return;
    m_fill = value;
    emit lookChanged();
    update();
}

void RoundedImage::setBorderColor(const QColor& value)
{
    if (m_borderColor == value)
        return;
    m_borderColor = value;
    emit lookChanged();
    update();
}

void RoundedImage::setBorderWidth(double value)
{
    if (qFuzzyCompare(m_borderWidth, value))
        return;
    m_borderWidth = value;
    emit lookChanged();
    update();
}

void RoundedImage::paint(QPainter* painter)
{
    const QRectF bounds(0, 0, width(), height());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath outline;
    outline.addRoundedRect(bounds, m_radius, m_radius);
    painter->setClipPath(outline);
    if (m_image.isNull()) {
        painter->fillRect(bounds, m_fill);
    } else {
        // Fill: scale until both sides are covered, then centre the overflow.
        const QSizeF scaled = QSizeF(m_image.size()).scaled(bounds.size(), Qt::KeepAspectRatioByExpanding);
        // A 160 by 80 image in a 40 by 40 item scales to 80 by 40 and starts at x = -20; the clip
        // cuts off both ends.
        const QRectF target((bounds.width() - scaled.width()) / 2, (bounds.height() - scaled.height()) / 2,
                            scaled.width(), scaled.height());
        painter->drawImage(target, m_image);
    }
    if (m_borderWidth > 0 && m_borderColor.alpha() > 0) {
        const double half = m_borderWidth / 2;
        // The clip would shave the border's smooth outer edge. The pen straddles its path, so
        // insetting by half its width keeps the stroke inside the bounds, and the radius shrinks
        // equally to keep the corners concentric.
        painter->setClipping(false);
        painter->setPen(QPen(m_borderColor, m_borderWidth));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(bounds.adjusted(half, half, -half, -half), m_radius - half, m_radius - half);
    }
}
