#pragma once

#include <QAbstractAnimation>
#include <QAnimationDriver>
#include <QColor>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

namespace Testing {

/// Drives Qt's animations (QML's and SpringAnimator's) by hand while it lives.
class AnimationStepper : public QAnimationDriver {
public:
    AnimationStepper();
    ~AnimationStepper() override;
    qint64 elapsed() const override { return m_elapsed; }

    /// Moves animation time forward in 16 ms frames.
    void step(double seconds);

private:
    qint64 m_elapsed = 0;
    // Keeps Qt's animation timer from stopping the driver between animations; a restarted
    // driver would resume from the wall clock and jump.
    std::unique_ptr<QAbstractAnimation> m_keepAlive;
};

/// Loads QML (with QtQuick and Quillmere imported) into an offscreen window with a black
/// background, like the notch.
class ViewHarness {
public:
    explicit ViewHarness(QSize size = {300, 200});
    ~ViewHarness();

    /// The root item made from `body` (a QML object, e.g. "PageDots { }"); nullptr on error.
    QQuickItem* load(const QByteArray& body, const QVariantMap& properties = {});
    QQuickItem* root() const { return m_root; }
    QQuickItem* find(const QString& objectName) const;
    QQuickWindow* window() const { return m_window.get(); }

    /// Renders the window and returns it; also saved as <shots>/<name>.png when name is given.
    QImage grab(const QString& name = {});
    /// The rendered colour at a point of the window.
    static QColor pixel(const QImage& image, QPointF at) { return image.pixelColor(at.toPoint()); }
    /// Where a point of an item lands in the window.
    QPointF mapped(QQuickItem* item, QPointF local) const { return item->mapToScene(local); }

    QString errors() const { return m_errors; }

private:
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem* m_root = nullptr;
    QString m_errors;
};

/// Colours within a few units per channel (antialiasing, rounding of float colours).
bool near(const QColor& a, const QColor& b, int tolerance = 6);

} // namespace Testing
