/*
 * Receives camera frames through the CameraPreview interface and paints the latest one. setModel()
 * registers the item with the model, showFrame() stores a frame and requests a repaint, and
 * paint() crops and flips it.
 */
#include "Features/Mirror/MirrorPreview.h"

#include "Features/Mirror/MirrorModel.h"

#include <QPainter>
#include <QPainterPath>

MirrorPreview::MirrorPreview(QQuickItem* parent) : QQuickPaintedItem(parent)
{
}

void MirrorPreview::showFrame(const QImage& frame)
{
    const bool had = hasFrame();
    m_image = frame;
    // Only a switch between no picture and a picture is announced, not each frame.
    if (had != hasFrame())
        emit hasFrameChanged();
    update();
}

MirrorPreview::~MirrorPreview()
{
    if (m_model)
        m_model->setPreview(nullptr);
}

void MirrorPreview::setModel(MirrorModel* model)
{
    if (model == m_model)
        return;
    // The old model must let go of this item before the new one takes it.
    if (m_model)
        m_model->setPreview(nullptr);
    m_model = model;
    if (m_model)
        m_model->setPreview(this);
    emit modelChanged();
}

void MirrorPreview::paint(QPainter* painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    // Aspect fill: the frame scaled to cover the item, centred, the overflow cut off.
    const QSizeF frame = m_image.size();
    // The larger ratio covers both sides: a 1280x720 frame in a 400x300 item gives 0.4167, so
    // 960x720 of it is shown, starting at x 160.
    const double scale = std::max(width() / frame.width(), height() / frame.height());
    const QSizeF shown(width() / scale, height() / scale);
    const QRectF source((frame.width() - shown.width()) / 2, (frame.height() - shown.height()) / 2, shown.width(),
                        shown.height());
    painter->setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
    if (m_radius > 0) {
        QPainterPath corners;
        corners.addRoundedRect(QRectF(0, 0, width(), height()), m_radius, m_radius);
        painter->setClipPath(corners);
    }
    // Mirrored, so the user sees themselves as in a mirror.
    painter->translate(width(), 0);
    // Together with the shift, x becomes width - x; the flip alone would draw left of the item.
    painter->scale(-1, 1);
    painter->drawImage(QRectF(0, 0, width(), height()), m_image, source);
}
