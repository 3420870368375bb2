#pragma once

#include "Notch/NotchShape.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QQuickItem>
#include <QVector4D>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <tuple>
#include <utility>

class QPainter;
class NotchShapeTexture;

/// A picture of the outline drawn in nine slices: the corners as they are, the straight
/// middles between them stretched, so one small picture serves every larger size. A picture
/// pixel covers `scale` points. A `whole` picture is the item at one size, drawn in one piece.
struct NotchPicture {
    QImage image;
    // Widths of the corner slices, in the picture's pixels.
    int left = 0, top = 0, right = 0, bottom = 0;
    double scale = 1;
    bool whole = false;

    /// Each piece's rectangle in the picture and where it lands in an item of `size`.
    QList<std::pair<QRectF, QRectF>> pieces(QSizeF size) const;
    /// The same mapping for a shader, in fractions of an item of `size` (x, y) and of the
    /// picture (z, w): where the left, top, right and bottom corner slices end in the item
    /// (`edges`) and in the picture (`cuts`).
    std::pair<QVector4D, QVector4D> fractions(QSizeF size) const;
};

/// The outline's fill blurred like a shadow (a Gaussian of deviation blur / 2), drawn at a
/// quarter of the resolution. Blurring is the costly part, so it is done once per radii, blur
/// and colour on an outline just big enough for its corners, and any larger size is drawn
/// from that picture in nine slices: the corners as they are, the straight middles stretched.
/// Sizes too small for the slices are blurred whole.
class NotchShadow {
public:
    /// Paints the blurred outline, which lies `margin` inside `size`, in item coordinates.
    void paint(QPainter* painter, QSizeF size, NotchShape shape, double margin, double blur, const QColor& color);
    /// The outline filling `size` less `margin`, blurred whole (at a quarter of the size).
    static QImage blurred(QSizeF size, NotchShape shape, double margin, double blur, const QColor& color);
    /// How many pictures were blurred since this was made (sliced and whole).
    int blurs() const { return m_blurs; }

    /// What `paint` draws: the sliced picture for these radii and blur, or the outline blurred
    /// whole where `size` is too small for the slices.
    NotchPicture picture(QSizeF size, NotchShape shape, double margin, double blur, const QColor& color);

    static constexpr double kDownscale = 4;

private:
    using Key = std::tuple<int, int, int, int, QRgb>;
    const NotchPicture& slices(const Key& key, NotchShape shape, double margin, double blur, const QColor& color);

    std::map<Key, NotchPicture> m_cache;
    int m_blurs = 0;
};

/// Draws the notch outline: filled with `color`, stroked along the outline (centred on it)
/// with `strokeColor` and `strokeWidth`. The outline lies `margin` inside the item's bounds,
/// which leaves room for a stroke's outer half or a blur. With `blur` above 0 the fill is
/// blurred like a shadow: a Gaussian whose deviation is half of `blur` (in points), so it
/// fades out about one and a half `blur` beyond the outline.
///
/// Drawn from a small picture in nine slices (NotchPicture) that is painted again only when
/// the radii (in half-point steps), colours or blur change: a growing panel repaints and
/// uploads nothing per size.
/// As a texture provider it gives that picture, which `pictureEdges` and `pictureCuts` map
/// onto the item (NotchPicture::fractions), so a shader can mask with the outline without
/// drawing it again into a layer. With `drawn` false it still makes and gives that picture but
/// draws nothing itself: for a shader that draws the picture under what it masks, in one pass.
class NotchShapeItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double topRadius READ topRadius WRITE setTopRadius NOTIFY topRadiusChanged)
    Q_PROPERTY(double bottomRadius READ bottomRadius WRITE setBottomRadius NOTIFY bottomRadiusChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QColor strokeColor READ strokeColor WRITE setStrokeColor NOTIFY strokeColorChanged)
    Q_PROPERTY(double strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY strokeWidthChanged)
    Q_PROPERTY(double margin READ margin WRITE setMargin NOTIFY marginChanged)
    Q_PROPERTY(double blur READ blur WRITE setBlur NOTIFY blurChanged)
    Q_PROPERTY(bool drawn READ isDrawn WRITE setDrawn NOTIFY drawnChanged)
    Q_PROPERTY(QVector4D pictureEdges READ pictureEdges NOTIFY pictureChanged)
    Q_PROPERTY(QVector4D pictureCuts READ pictureCuts NOTIFY pictureChanged)

public:
    explicit NotchShapeItem(QQuickItem* parent = nullptr);
    ~NotchShapeItem() override;

    double topRadius() const { return m_topRadius; }
    void setTopRadius(double value);
    double bottomRadius() const { return m_bottomRadius; }
    void setBottomRadius(double value);
    QColor color() const { return m_color; }
    void setColor(const QColor& value);
    QColor strokeColor() const { return m_strokeColor; }
    void setStrokeColor(const QColor& value);
    double strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(double value);
    double margin() const { return m_margin; }
    void setMargin(double value);
    double blur() const { return m_blur; }
    void setBlur(double value);
    bool isDrawn() const { return m_drawn; }
    void setDrawn(bool value);
    QVector4D pictureEdges() const { return m_edges; }
    QVector4D pictureCuts() const { return m_cuts; }

    bool isTextureProvider() const override { return true; }
    QSGTextureProvider* textureProvider() const override;

    /// The unblurred outline's picture: sliced, or whole where `size` is too small for the
    /// slices.
    static NotchPicture outlinePicture(QSizeF size, NotchShape shape, double margin, const QColor& color,
                                       const QColor& strokeColor, double strokeWidth);

    /// Inside the outline (not merely the bounds): used as the surface's hit area.
    bool contains(const QPointF& point) const override;

signals:
    void topRadiusChanged();
    void bottomRadiusChanged();
    void colorChanged();
    void strokeColorChanged();
    void strokeWidthChanged();
    void marginChanged();
    void blurChanged();
    void drawnChanged();
    void pictureChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void updatePolish() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void releaseResources() override;

private:
    QRectF outlineRect() const;
    NotchPicture currentPicture();
    // The picture changes with the size or a property: chosen again before the next frame.
    void pictureAsked();

    double m_topRadius = 0;
    double m_bottomRadius = 0;
    QColor m_color = Qt::black;
    QColor m_strokeColor = Qt::transparent;
    double m_strokeWidth = 0;
    double m_margin = 0;
    double m_blur = 0;
    bool m_drawn = true;
    NotchShadow m_shadow;
    // The unblurred pictures last painted, and what for: sliced for the sizes they fit, whole
    // for the one size they do not (a small pill, the first frames of an open).
    using OutlineKey = std::tuple<double, double, double, QRgb, QRgb, double>;
    NotchPicture m_sliced;
    OutlineKey m_slicedKey;
    NotchPicture m_whole;
    OutlineKey m_wholeKey;
    QSizeF m_wholeSize;
    // Chosen at polish, on this thread, so that the mapping shaders read matches the picture
    // the next frame draws.
    NotchPicture m_picture;
    bool m_pictureFresh = false;
    QVector4D m_edges{1, 1, 0, 0};
    QVector4D m_cuts{1, 1, 0, 0};
    // Made on the render thread when first asked for.
    mutable NotchShapeTexture* m_provider = nullptr;
};
