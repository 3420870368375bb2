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
constexpr double kBlurDownscale = NotchShadow::kDownscale;
// Pictures of the shadow kept at most (an open and close animation goes through a few dozen
// radii and blurs; the same ones again on the next open).
constexpr std::size_t kShadowCacheSize = 96;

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

// The box radius of three passes that come close to a Gaussian of deviation `sigma` pixels.
int boxRadius(double sigma)
{
    return int(std::lround((std::sqrt(1 + 4 * sigma * sigma) - 1) / 2));
}

// Three box passes in each direction come close to a Gaussian of deviation `sigma` pixels.
void gaussianish(QImage& image, double sigma)
{
    const int r = boxRadius(sigma);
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

// Whether every radius of `shape` stands as asked on an outline of this size, none held back
// by it (the clamps of NotchShape::path and of its continuous corners).
bool radiiFree(QSizeF outline, const NotchShape& shape)
{
    const double t = shape.topRadius, b = shape.bottomRadius;
    return t <= outline.width() / 4 && b <= outline.height() / 2 && b <= (outline.width() - 2 * t) / 2
        && (t > 0.5 || std::min(outline.width(), outline.height()) >= 3.2 * b);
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
        m_shadow.paint(painter, size(), NotchShape{m_topRadius, m_bottomRadius}, m_margin, m_blur, m_color);
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = NotchShape{m_topRadius, m_bottomRadius}.path(outlineRect());
    if (m_color.alpha() > 0)
        painter->fillPath(path, m_color);
    if (m_strokeWidth > 0 && m_strokeColor.alpha() > 0)
        painter->strokePath(path, QPen(m_strokeColor, m_strokeWidth));
}

QImage NotchShadow::blurred(QSizeF size, NotchShape shape, double margin, double blur, const QColor& color)
{
    const QSize small(int(std::ceil(size.width() / kDownscale)), int(std::ceil(size.height() / kDownscale)));
    if (small.isEmpty())
        return {};
    QImage mask(small, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(1 / kDownscale, 1 / kDownscale);
        p.fillPath(shape.path(QRectF(margin, margin, size.width() - 2 * margin, size.height() - 2 * margin)), color);
    }
    gaussianish(mask, blur / 2 / kDownscale);
    return mask;
}

const NotchShadow::Slices& NotchShadow::slices(const Key& key, NotchShape shape, double margin, double blur,
                                               const QColor& color)
{
    if (const auto found = m_cache.find(key); found != m_cache.end())
        return found->second;
    if (m_cache.size() >= kShadowCacheSize)
        m_cache.clear();
    // Each corner slice holds the margin, the corner's curves and the blur's reach beyond
    // them, so that the middles between the slices are straight and can be stretched.
    const double reach = 3 * boxRadius(blur / 2 / kDownscale) + 2;
    const auto side = [&](double curves) { return int(std::ceil((margin + curves) / kDownscale + reach)); };
    const bool flared = shape.topRadius > 0.5;
    const double corner = 1.6 * shape.bottomRadius;
    Slices s;
    s.left = s.right = side(shape.topRadius + corner);
    s.top = side(flared ? shape.topRadius : corner);
    s.bottom = side(corner);
    // Big enough that no radius is held back by the size.
    int middle = 2;
    const auto sizeWith = [&](int m) {
        return QSizeF((s.left + s.right + m) * kDownscale, (s.top + s.bottom + m) * kDownscale);
    };
    while (!radiiFree(sizeWith(middle) - QSizeF(2 * margin, 2 * margin), shape))
        middle += 2;
    const QSizeF size = sizeWith(middle);
    s.image = blurred(size, shape, margin, blur, color);
    ++m_blurs;
    return m_cache.emplace(key, std::move(s)).first->second;
}

void NotchShadow::paint(QPainter* painter, QSizeF size, NotchShape shape, double margin, double blur,
                        const QColor& color)
{
    if (size.isEmpty() || color.alpha() == 0)
        return;
    // Half-point steps: finer than a quarter-resolution blur can show.
    const auto half = [](double v) { return int(std::lround(v * 2)); };
    shape.topRadius = half(shape.topRadius) / 2.0;
    shape.bottomRadius = half(shape.bottomRadius) / 2.0;
    blur = half(blur) / 2.0;
    const Key key{half(shape.topRadius), half(shape.bottomRadius), half(blur), half(margin), color.rgba()};
    const Slices& s = slices(key, shape, margin, blur, color);

    const double k = kDownscale;
    const QSizeF outline(size.width() - 2 * margin, size.height() - 2 * margin);
    const QSizeF sliced(s.image.width() * k - 2 * margin, s.image.height() * k - 2 * margin);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The slices hold only when the radii stand as they do on the sliced outline.
    if (outline.width() < sliced.width() || outline.height() < sliced.height() || !radiiFree(outline, shape)) {
        const QImage whole = blurred(size, shape, margin, blur, color);
        ++m_blurs;
        painter->drawImage(QRectF(0, 0, whole.width() * k, whole.height() * k), whole);
        return;
    }
    // Source columns and rows of the picture, and where they land in the item.
    const double sx[] = {0, double(s.left), double(s.image.width() - s.right), double(s.image.width())};
    const double sy[] = {0, double(s.top), double(s.image.height() - s.bottom), double(s.image.height())};
    const double tx[] = {0, s.left * k, size.width() - s.right * k, size.width()};
    const double ty[] = {0, s.top * k, size.height() - s.bottom * k, size.height()};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            painter->drawImage(QRectF(QPointF(tx[col], ty[row]), QPointF(tx[col + 1], ty[row + 1])), s.image,
                               QRectF(QPointF(sx[col], sy[row]), QPointF(sx[col + 1], sy[row + 1])));
}
