#include "Notch/NotchShapeItem.h"

#include "Notch/NotchShape.h"

#include <QImage>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A blur is drawn at a quarter of the resolution: the result is smooth anyway, and both the
// blur and the texture upload stay cheap on a software GL.
constexpr double kBlurDownscale = 4;

// One pass of a box filter of width 2r + 1 along a line of `count` pixels `step` apart;
// pixels beyond the ends count as transparent.
void boxLine(uchar* line, int count, int step, int r, std::vector<int>& scratch)
{
    auto* px = reinterpret_cast<QRgb*>(line);
    scratch.assign(std::size_t(count) * 4, 0);
    int sum[4] = {0, 0, 0, 0};
    const auto add = [&](int i, int sign) {
        if (i < 0 || i >= count)
            return;
        const QRgb c = px[std::ptrdiff_t(i) * step];
        sum[0] += sign * qAlpha(c);
        sum[1] += sign * qRed(c);
        sum[2] += sign * qGreen(c);
        sum[3] += sign * qBlue(c);
    };
    for (int i = -r; i < r; ++i)
        add(i, 1);
    const int width = 2 * r + 1;
    for (int i = 0; i < count; ++i) {
        add(i + r, 1);
        for (int k = 0; k < 4; ++k)
            scratch[std::size_t(i) * 4 + k] = sum[k] / width;
        add(i - r, -1);
    }
    for (int i = 0; i < count; ++i) {
        const int* s = &scratch[std::size_t(i) * 4];
        px[std::ptrdiff_t(i) * step] = qRgba(s[1], s[2], s[3], s[0]);
    }
}

// Three box passes in each direction come close to a Gaussian of deviation `sigma` pixels.
void gaussianish(QImage& image, double sigma)
{
    const int r = int(std::lround((std::sqrt(1 + 4 * sigma * sigma) - 1) / 2));
    if (r <= 0)
        return;
    std::vector<int> scratch;
    const int stride = int(image.bytesPerLine() / 4);
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < image.height(); ++y)
            boxLine(image.scanLine(y), image.width(), 1, r, scratch);
        for (int x = 0; x < image.width(); ++x)
            boxLine(image.bits() + std::ptrdiff_t(x) * 4, image.height(), stride, r, scratch);
    }
}

} // namespace

NotchShapeItem::NotchShapeItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void NotchShapeItem::setTopRadius(double value)
{
    if (m_topRadius == value)
        return;
    m_topRadius = value;
    emit topRadiusChanged();
    update();
}

void NotchShapeItem::setBottomRadius(double value)
{
    if (m_bottomRadius == value)
        return;
    m_bottomRadius = value;
    emit bottomRadiusChanged();
    update();
}

void NotchShapeItem::setColor(const QColor& value)
{
    if (m_color == value)
        return;
    m_color = value;
    emit colorChanged();
    update();
}

void NotchShapeItem::setStrokeColor(const QColor& value)
{
    if (m_strokeColor == value)
        return;
    m_strokeColor = value;
    emit strokeColorChanged();
    update();
}

void NotchShapeItem::setStrokeWidth(double value)
{
    if (m_strokeWidth == value)
        return;
    m_strokeWidth = value;
    emit strokeWidthChanged();
    update();
}

void NotchShapeItem::setMargin(double value)
{
    if (m_margin == value)
        return;
    m_margin = value;
    emit marginChanged();
    update();
}

void NotchShapeItem::setBlur(double value)
{
    if (m_blur == value)
        return;
    const bool wasBlurred = m_blur > 0;
    m_blur = value;
    emit blurChanged();
    if (wasBlurred != (m_blur > 0))
        updateTextureSize();
    update();
}

void NotchShapeItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (m_blur > 0)
        updateTextureSize();
}

void NotchShapeItem::updateTextureSize()
{
    const QSizeF full = size();
    if (m_blur > 0)
        setTextureSize(
            QSize(int(std::ceil(full.width() / kBlurDownscale)), int(std::ceil(full.height() / kBlurDownscale))));
    else
        setTextureSize(full.toSize());
}

QRectF NotchShapeItem::outlineRect() const
{
    return QRectF(m_margin, m_margin, width() - 2 * m_margin, height() - 2 * m_margin);
}

bool NotchShapeItem::contains(const QPointF& point) const
{
    return NotchShape{m_topRadius, m_bottomRadius}.path(outlineRect()).contains(point);
}

void NotchShapeItem::paint(QPainter* painter)
{
    if (m_blur > 0) {
        paintBlurred(painter);
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = NotchShape{m_topRadius, m_bottomRadius}.path(outlineRect());
    if (m_color.alpha() > 0)
        painter->fillPath(path, m_color);
    if (m_strokeWidth > 0 && m_strokeColor.alpha() > 0)
        painter->strokePath(path, QPen(m_strokeColor, m_strokeWidth));
}

void NotchShapeItem::paintBlurred(QPainter* painter)
{
    const QSize small(int(std::ceil(width() / kBlurDownscale)), int(std::ceil(height() / kBlurDownscale)));
    if (small.isEmpty() || m_color.alpha() == 0)
        return;
    QImage mask(small, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(1 / kBlurDownscale, 1 / kBlurDownscale);
        p.fillPath(NotchShape{m_topRadius, m_bottomRadius}.path(outlineRect()), m_color);
    }
    gaussianish(mask, m_blur / 2 / kBlurDownscale);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(0, 0, small.width() * kBlurDownscale, small.height() * kBlurDownscale), mask);
}
