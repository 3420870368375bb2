#pragma once

#include <QColor>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QVariantMap>

#include <memory>

namespace Testing {

/// Loads one QML object of the Quillmere module into an offscreen black window, renders it and
/// saves the pictures under the build folder's shots/band for a person to look at.
class BandHarness {
public:
    explicit BandHarness(QSize size = {420, 140});
    ~BandHarness();

    /// Makes `type` (e.g. "ClosedActivityView") with its initial properties, placed at (x, y);
    /// nullptr on error, with the error in errors().
    QQuickItem* load(const QString& type, const QVariantMap& properties = {}, QPointF at = {10, 10});
    QQuickItem* root() const { return m_root; }
    QString errors() const { return m_errors; }

    /// The first item below the root with this object name.
    QQuickItem* find(const QString& objectName) const;
    /// The texts of every visible text item below `item` (the root by default), in tree order;
    /// a NumericText counts as one text.
    QStringList texts(QQuickItem* item = nullptr) const;
    /// The visible text item showing `text`, if any.
    QQuickItem* textItem(const QString& text) const;

    /// Renders and, with a name, saves <shots>/<name>.png.
    QImage grab(const QString& name = {});
    /// The rendered colour at a point of an item.
    QColor pixel(const QImage& image, QQuickItem* item, QPointF local) const;
    /// Whether some pixel inside the item's rectangle is near `colour`.
    bool shows(const QImage& image, QQuickItem* item, const QColor& colour, int tolerance = 40) const;
    /// Number of pixels that are not black in the whole image.
    static int litPixels(const QImage& image);

private:
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem* m_root = nullptr;
    QString m_errors;
};

bool near(const QColor& a, const QColor& b, int tolerance = 8);

} // namespace Testing
