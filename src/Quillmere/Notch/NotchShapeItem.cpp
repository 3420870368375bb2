#include "Notch/NotchShapeItem.h"

#include "Notch/NotchShape.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPointer>
#include <QQuickWindow>
#include <QRunnable>
#include <QSGImageNode>
#include <QSGNode>
#include <QSGTexture>
#include <QSGTextureProvider>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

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

// The picture's texture, for shaders that read it (the node owns the texture).
class NotchShapeTexture : public QSGTextureProvider {
public:
    QSGTexture* texture() const override { return m_texture; }
    void setTexture(QSGTexture* texture)
    {
        if (m_texture == texture)
            return;
        m_texture = texture;
        emit textureChanged();
    }

private:
    QPointer<QSGTexture> m_texture;
};

NotchShapeItem::NotchShapeItem(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

NotchShapeItem::~NotchShapeItem()
{
    // With a window still set, the render thread may be using the provider.
    if (window())
        releaseResources();
    delete m_provider;
}

void NotchShapeItem::releaseResources()
{
    if (m_provider && window()) {
        // The job holds the provider: it goes with the job, run on the render thread or, when
        // nothing is drawn, dropped at once.
        std::shared_ptr<QSGTextureProvider> provider(m_provider);
        window()->scheduleRenderJob(QRunnable::create([provider] {}), QQuickWindow::NoStage);
        m_provider = nullptr;
    }
}

QSGTextureProvider* NotchShapeItem::textureProvider() const
{
    if (!m_provider)
        m_provider = new NotchShapeTexture;
    return m_provider;
}

void NotchShapeItem::pictureAsked()
{
    m_pictureFresh = false;
    polish();
    update();
}

void NotchShapeItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        pictureAsked();
}

void NotchShapeItem::updatePolish()
{
    m_picture = currentPicture();
    m_pictureFresh = true;
    const auto [edges, cuts] = m_picture.image.isNull() ? std::pair(QVector4D(1, 1, 0, 0), QVector4D(1, 1, 0, 0))
                                                        : m_picture.fractions(size());
    if (edges != m_edges || cuts != m_cuts) {
        m_edges = edges;
        m_cuts = cuts;
        emit pictureChanged();
    }
}

void NotchShapeItem::setTopRadius(double value)
{
    if (m_topRadius == value)
        return;
    m_topRadius = value;
    emit topRadiusChanged();
    pictureAsked();
}

void NotchShapeItem::setBottomRadius(double value)
{
    if (m_bottomRadius == value)
        return;
    m_bottomRadius = value;
    emit bottomRadiusChanged();
    pictureAsked();
}

void NotchShapeItem::setColor(const QColor& value)
{
    if (m_color == value)
        return;
    m_color = value;
    emit colorChanged();
    pictureAsked();
}

void NotchShapeItem::setStrokeColor(const QColor& value)
{
    if (m_strokeColor == value)
        return;
    m_strokeColor = value;
    emit strokeColorChanged();
    pictureAsked();
}

void NotchShapeItem::setStrokeWidth(double value)
{
    if (m_strokeWidth == value)
        return;
    m_strokeWidth = value;
    emit strokeWidthChanged();
    pictureAsked();
}

void NotchShapeItem::setMargin(double value)
{
    if (m_margin == value)
        return;
    m_margin = value;
    emit marginChanged();
    pictureAsked();
}

void NotchShapeItem::setBlur(double value)
{
    if (m_blur == value)
        return;
    m_blur = value;
    emit blurChanged();
    pictureAsked();
}

void NotchShapeItem::setDrawn(bool value)
{
    if (m_drawn == value)
        return;
    m_drawn = value;
    emit drawnChanged();
    update();
}

QRectF NotchShapeItem::outlineRect() const
{
    return QRectF(m_margin, m_margin, width() - 2 * m_margin, height() - 2 * m_margin);
}

bool NotchShapeItem::contains(const QPointF& point) const
{
    return NotchShape{m_topRadius, m_bottomRadius}.path(outlineRect()).contains(point);
}

namespace {

// The scene graph's side of the item: nine image nodes over one texture of the picture,
// made again only when the picture changes.
class ShapeNode : public QSGNode {
public:
    ~ShapeNode() override
    {
        for (QSGImageNode* piece : pieces)
            delete piece;
        delete texture;
    }

    QSGTexture* texture = nullptr;
    qint64 imageKey = 0;
    QSGImageNode* pieces[9] = {};
};

} // namespace

QSGNode* NotchShapeItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    auto* node = static_cast<ShapeNode*>(old);
    // The picture chosen at polish; it is let go of here, the texture holding what it drew.
    const NotchPicture picture = m_pictureFresh ? std::exchange(m_picture, {}) : currentPicture();
    m_pictureFresh = false;
    if (picture.image.isNull()) {
        if (m_provider)
            m_provider->setTexture(nullptr);
        delete node;
        return nullptr;
    }
    if (!node) {
        node = new ShapeNode;
        for (QSGImageNode*& piece : node->pieces) {
            piece = window()->createImageNode();
            piece->setFiltering(QSGTexture::Linear);
            node->appendChildNode(piece);
        }
    }
    if (node->imageKey != picture.image.cacheKey()) {
        // The renderer compares the pieces' materials as each one changes: every piece lets go
        // of the old texture before it is deleted.
        QSGTexture* old = std::exchange(node->texture, window()->createTextureFromImage(picture.image));
        node->texture->setFiltering(QSGTexture::Linear);
        node->imageKey = picture.image.cacheKey();
        for (QSGImageNode* piece : node->pieces)
            piece->setTexture(node->texture);
        static_cast<NotchShapeTexture*>(textureProvider())->setTexture(node->texture);
        delete old;
    }
    const auto pieces = picture.pieces(size());
    for (qsizetype i = 0; i < 9; ++i) {
        if (m_drawn && i < pieces.size()) {
            node->pieces[i]->setSourceRect(pieces[i].first);
            node->pieces[i]->setRect(pieces[i].second);
        } else {
            node->pieces[i]->setRect(QRectF());
        }
    }
    return node;
}

NotchPicture NotchShapeItem::currentPicture()
{
    if (size().isEmpty())
        return {};
    if (m_blur > 0)
        return m_shadow.picture(size(), NotchShape{m_topRadius, m_bottomRadius}, m_margin, m_blur, m_color);
    // Radii in half-point steps: a spring's last frames, moving by less, repaint nothing, and
    // the radii the panel rests at are whole or half points.
    const auto half = [](double v) { return std::round(v * 2) / 2; };
    const NotchShape shape{half(m_topRadius), half(m_bottomRadius)};
    const auto key = std::make_tuple(shape.topRadius, shape.bottomRadius, m_margin, m_color.rgba(),
                                     m_strokeColor.rgba(), m_strokeWidth);
    if (m_sliced.image.isNull() || key != m_slicedKey) {
        m_sliced = outlinePicture({}, shape, m_margin, m_color, m_strokeColor, m_strokeWidth);
        m_slicedKey = key;
    }
    const QSizeF room(m_sliced.image.width() - 2 * m_margin, m_sliced.image.height() - 2 * m_margin);
    const QSizeF outline = outlineRect().size();
    if (outline.width() >= room.width() && outline.height() >= room.height() && radiiFree(outline, shape))
        return m_sliced;
    // A whole picture holds for its one size only.
    if (m_whole.image.isNull() || key != m_wholeKey || size() != m_wholeSize) {
        m_whole = outlinePicture(size(), shape, m_margin, m_color, m_strokeColor, m_strokeWidth);
        m_wholeKey = key;
        m_wholeSize = size();
    }
    return m_whole;
}

NotchPicture NotchShapeItem::outlinePicture(QSizeF size, NotchShape shape, double margin, const QColor& color,
                                            const QColor& strokeColor, double strokeWidth)
{
    NotchPicture p;
    QSize pixels;
    if (!size.isEmpty()) {
        p.whole = true;
        pixels = QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
    } else {
        // Each corner slice holds the margin, the corner's curves and the reach of the stroke
        // and of the antialiasing beyond them; the middles between are straight.
        const double reach = strokeWidth / 2 + 2;
        const auto side = [&](double curves) { return int(std::ceil(margin + curves + reach)); };
        const bool flared = shape.topRadius > 0.5;
        const double corner = 1.6 * shape.bottomRadius;
        p.left = p.right = side(shape.topRadius + corner);
        p.top = side(flared ? shape.topRadius : corner);
        p.bottom = side(corner);
        int middle = 2;
        const auto sizeWith = [&](int m) { return QSize(p.left + p.right + m, p.top + p.bottom + m); };
        while (!radiiFree(QSizeF(sizeWith(middle)) - QSizeF(2 * margin, 2 * margin), shape))
            middle += 2;
        pixels = sizeWith(middle);
        size = QSizeF(pixels);
    }
    p.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    p.image.fill(Qt::transparent);
    QPainter painter(&p.image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = shape.path(QRectF(margin, margin, size.width() - 2 * margin, size.height() - 2 * margin));
    if (color.alpha() > 0)
        painter.fillPath(path, color);
    if (strokeWidth > 0 && strokeColor.alpha() > 0)
        painter.strokePath(path, QPen(strokeColor, strokeWidth));
    return p;
}

QList<std::pair<QRectF, QRectF>> NotchPicture::pieces(QSizeF size) const
{
    const double k = scale;
    if (whole)
        return {{QRectF(0, 0, image.width(), image.height()), QRectF(0, 0, image.width() * k, image.height() * k)}};
    // Source columns and rows of the picture, and where they land in the item.
    const double sx[] = {0, double(left), double(image.width() - right), double(image.width())};
    const double sy[] = {0, double(top), double(image.height() - bottom), double(image.height())};
    const double tx[] = {0, left * k, size.width() - right * k, size.width()};
    const double ty[] = {0, top * k, size.height() - bottom * k, size.height()};
    QList<std::pair<QRectF, QRectF>> out;
    out.reserve(9);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            out.append({QRectF(QPointF(sx[col], sy[row]), QPointF(sx[col + 1], sy[row + 1])),
                        QRectF(QPointF(tx[col], ty[row]), QPointF(tx[col + 1], ty[row + 1]))});
    return out;
}

std::pair<QVector4D, QVector4D> NotchPicture::fractions(QSizeF size) const
{
    const double w = image.width(), h = image.height();
    // A whole picture is one corner slice that reaches past the item.
    const double l = whole ? w : left, t = whole ? h : top, r = whole ? 0 : right, b = whole ? 0 : bottom;
    const double k = scale;
    return {QVector4D(float(l * k / size.width()), float(t * k / size.height()), float(r * k / size.width()),
                      float(b * k / size.height())),
            QVector4D(float(l / w), float(t / h), float(r / w), float(b / h))};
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

const NotchPicture& NotchShadow::slices(const Key& key, NotchShape shape, double margin, double blur,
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
    NotchPicture s;
    s.scale = kDownscale;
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

NotchPicture NotchShadow::picture(QSizeF size, NotchShape shape, double margin, double blur, const QColor& color)
{
    if (size.isEmpty() || color.alpha() == 0)
        return {};
    // Half-point steps: finer than a quarter-resolution blur can show.
    const auto half = [](double v) { return int(std::lround(v * 2)); };
    shape.topRadius = half(shape.topRadius) / 2.0;
    shape.bottomRadius = half(shape.bottomRadius) / 2.0;
    blur = half(blur) / 2.0;
    const Key key{half(shape.topRadius), half(shape.bottomRadius), half(blur), half(margin), color.rgba()};
    const NotchPicture& s = slices(key, shape, margin, blur, color);

    const double k = kDownscale;
    const QSizeF outline(size.width() - 2 * margin, size.height() - 2 * margin);
    const QSizeF sliced(s.image.width() * k - 2 * margin, s.image.height() * k - 2 * margin);
    // The slices hold only when the radii stand as they do on the sliced outline.
    if (outline.width() < sliced.width() || outline.height() < sliced.height() || !radiiFree(outline, shape)) {
        NotchPicture whole;
        whole.image = blurred(size, shape, margin, blur, color);
        whole.scale = k;
        whole.whole = true;
        ++m_blurs;
        return whole;
    }
    return s;
}

void NotchShadow::paint(QPainter* painter, QSizeF size, NotchShape shape, double margin, double blur,
                        const QColor& color)
{
    const NotchPicture p = picture(size, shape, margin, blur, color);
    if (p.image.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    for (const auto& [source, target] : p.pieces(size))
        painter->drawImage(target, p.image, source);
}
