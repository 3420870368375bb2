#pragma once

#include "Base/MotionTuning.h"
#include "Base/Prefs.h"
#include "Platform/Clock.h"
#include "Platform/QmlInstances.h"
#include "Platform/ReduceMotion.h"
#include "Platform/UserDefaults.h"

#include "FakeClock.h"

#include <QAbstractAnimation>
#include <QAnimationDriver>
#include <QColor>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

namespace Testing {

/// Drives Qt's animations (QML's and SpringAnimator's) by hand while it lives, so view tests
/// step animation time instead of waiting for it.
class AnimationStepper : public QAnimationDriver {
public:
    /// With a clock, every step also moves the clock on by the same time.
    explicit AnimationStepper(FakeClock* clock = nullptr);
    ~AnimationStepper() override;
    qint64 elapsed() const override { return m_elapsed; }

    /// Moves animation time forward in 16 ms frames.
    void step(double seconds);
    /// Steps until `done` holds, at most `seconds` of animation time; whether it came to hold.
    template <typename Done> bool stepUntil(Done done, double seconds = 5.0)
    {
        for (double spent = 0; spent <= seconds; spent += 0.016) {
            if (done())
                return true;
            step(0.016);
        }
        return done();
    }

private:
    FakeClock* m_clock = nullptr;
    qint64 m_elapsed = 0;
    // Keeps Qt's animation timer from stopping the driver between animations; a restarted
    // driver would resume from the wall clock and jump.
    std::unique_ptr<QAbstractAnimation> m_keepAlive;
};

/// The one harness of view tests: QML of Quillmere's modules in an offscreen window over an
/// opaque black background (the notch's), rendered and grabbed as a person would see it.
/// Its engine gives the views the instances the test provides, and until then its own clock
/// (the system's), motion factors, Reduce Motion (the desktop's) and preferences (on a
/// throwaway file). Pictures are saved under <build>/shots/<folder>.
class ViewHarness {
public:
    explicit ViewHarness(QSize size = {300, 200}, QString shotsFolder = {});
    ~ViewHarness();

    QQmlEngine& engine() { return m_engine; }
    QQuickWindow* window() const { return m_window.get(); }
    /// The harness's own preferences, which the views get unless the test provides others.
    Prefs& prefs() { return m_prefs; }

    /// Hands `object` to the views as their instance of T (before load()).
    template <typename T> void provide(T& object) { Platform::QmlInstances::provide(m_engine, object); }

    /// Makes `body` (one QML object, e.g. "PageDots { }", after imports of QtQuick and every
    /// room) with its initial properties, puts it in the window and shows the window. nullptr
    /// on error, with the error in errors().
    QQuickItem* load(const QByteArray& body, const QVariantMap& properties = {});
    /// The same for one type with no body ("Type {}"), placed at `at`.
    QQuickItem* loadType(const QString& type, const QVariantMap& properties = {}, QPointF at = {10, 10});
    QQuickItem* root() const { return m_root; }
    QString errors() const { return m_errors; }

    /// The first item at or below the root with this object name.
    QQuickItem* find(const QString& objectName) const;
    /// The texts of every visible text item below `item` (the root by default), in tree order;
    /// a NumericText counts as one text; glyphs of the symbol font are left out.
    QStringList texts(QQuickItem* item = nullptr) const;
    /// The visible text item showing `text`, if any.
    QQuickItem* textItem(const QString& text) const;

    /// Renders the window (opaque) and returns it; with a name also saves <name>.png.
    QImage grab(const QString& name = {});
    /// Renders one item with its transparency kept; with a name also saves <name>.png.
    QImage grabItem(QQuickItem* item, const QString& name = {});
    /// Where pictures are saved: <build>/shots/<folder>/<name>.png (the folder is made).
    QString shotPath(const QString& name) const;

    /// The rendered colour at a point of the window.
    static QColor pixel(const QImage& image, QPointF at) { return image.pixelColor(at.toPoint()); }
    /// The rendered colour at a point of an item.
    QColor pixel(const QImage& image, QQuickItem* item, QPointF local) const;
    /// Where a point of an item lands in the window.
    QPointF mapped(QQuickItem* item, QPointF local) const { return item->mapToScene(local); }
    /// An item's rectangle in the window.
    static QRect area(QQuickItem* item);
    /// Whether some pixel inside the item's rectangle is near `colour`.
    bool shows(const QImage& image, QQuickItem* item, const QColor& colour, int tolerance = 40) const;
    /// Number of pixels in `area` near `colour`.
    static int count(const QImage& image, QRect area, const QColor& colour, int tolerance);
    /// The grey level of the brightest pixel in `area`.
    static int brightest(const QImage& image, QRect area);
    /// Number of pixels that are not black in the whole image.
    static int litPixels(const QImage& image);

private:
    QTemporaryDir m_home;
    Platform::SystemClock m_clock;
    MotionTuning m_motion;
    Platform::UserDefaults m_defaults;
    Prefs m_prefs;
    Platform::ReduceMotion m_reduceMotion;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem* m_root = nullptr;
    QString m_errors;
    QString m_shotsFolder;
};

/// A Reduce Motion setting that stays as given, for views that must move (or not) whatever
/// the desktop says; hand it to the views with ViewHarness::provide.
std::unique_ptr<Platform::ReduceMotion> fixedReduceMotion(bool on);

/// Colours within `tolerance` units per channel (antialiasing, rounding of float colours).
bool near(const QColor& a, const QColor& b, int tolerance = 6);

} // namespace Testing
