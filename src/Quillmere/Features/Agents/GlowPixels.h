#pragma once

#include "Design/AnimationTicker.h"
#include "Features/Agents/AgentPhase.h"
#include "Platform/Clock.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <optional>

class GlowPixelsCanvas;

namespace Platform {
class ReduceMotion;
}

/// The small animated glyph of a coding agent: a 3 × 3 grid of 7-point pixels over a soft
/// halo, all in one colour, whose brightness pattern says what the agent is doing. Natural
/// size 21 × 21; the halo spreads beyond it. Frames follow the clock and Reduce Motion of the
/// engine that made it (Platform::QmlInstances); one made outside QML is given its clock.
class GlowPixels : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool animated READ animated WRITE setAnimated NOTIFY animatedChanged)
    /// "walk", "pulse" or "done".
    Q_PROPERTY(QString mode READ modeName WRITE setModeName NOTIFY modeChanged)
    /// Follows the desktop's setting unless a view or test sets it.
    Q_PROPERTY(
        bool reduceMotion READ reduceMotion WRITE setReduceMotion RESET resetReduceMotion NOTIFY reduceMotionChanged)
    /// Whether frames are being produced.
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)

public:
    enum class Mode { walk, pulse, done };

    /// What one frame draws: the nine pixels' brightness (row by row) and the halo's opacity.
    struct Look {
        std::array<double, 9> pixels{};
        double halo = 0;
        bool operator==(const Look&) const = default;
    };

    static constexpr std::array<double, 3> level{0.2, 0.4, 1.0};
    static constexpr double kSide = 21;
    static constexpr double kPixel = 7;
    static constexpr double kHaloRadius = 4;
    static constexpr double kHaloBlur = 8;
    static constexpr double kFrameInterval = AnimationTicker::kFrameInterval;

    /// The mode that shows an agent phase: waiting pulses, done settles, the rest walk.
    static Mode modeFor(AgentPhase phase);
    static QString toString(Mode mode);
    static std::optional<Mode> modeFromString(const QString& raw);
    /// Brightness of the pixel in row r and column c (0 to 2, from the top left).
    static double pixel(Mode mode, bool animated, bool reduceMotion, int r, int c, double t, double since);
    /// Opacity of the halo.
    static double halo(Mode mode, bool reduceMotion, double t, double since);
    /// The whole frame at `t` and `since`.
    static Look look(Mode mode, bool animated, bool reduceMotion, double t, double since);
    /// Whether a frame ticked at `t` has to be drawn again over `shown`: it draws something
    /// else now, or will before the next tick (the draw itself comes a little later).
    static bool changesFrom(const Look& shown, Mode mode, bool animated, bool reduceMotion, double t, double since);
    /// Seconds since 1 January 2001 00:00 UTC, the time base every glyph shares.
    static double referenceSeconds(const QDateTime& time);

    explicit GlowPixels(QQuickItem* parent = nullptr);
    ~GlowPixels() override;

    /// The clock and Reduce Motion, for a glyph made outside QML.
    void setSources(Platform::Clock* clock, Platform::ReduceMotion* reduceMotion);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    bool animated() const { return m_animated; }
    void setAnimated(bool animated);
    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    QString modeName() const { return toString(m_mode); }
    void setModeName(const QString& raw);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduceMotion);
    /// Back to following the desktop's setting.
    void resetReduceMotion();
    bool isRunning() const { return m_ticker.isActive(); }

    /// The frame's `t` and `since` at the current clock time.
    double t() const;
    double since() const;
    /// Brightness of one pixel and opacity of the halo at the current clock time.
    Q_INVOKABLE double pixelAt(int r, int c) const;
    Q_INVOKABLE double haloNow() const;
    /// The frame at the current clock time.
    Look lookNow() const;

signals:
    void colorChanged();
    void animatedChanged();
    void modeChanged();
    void reduceMotionChanged();
    void runningChanged();

protected:
    void classBegin() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void applyReduceMotion(bool reduceMotion);
    void updateTimeline();
    void redraw();
    void tick();
    void placeCanvas();
    QDateTime now() const;

    QPointer<Platform::Clock> m_clock;
    QPointer<Platform::ReduceMotion> m_desktopMotion;
    QColor m_color = Qt::white;
    bool m_animated = false;
    Mode m_mode = Mode::walk;
    bool m_reduceMotion = false;
    /// Set by a view or test; the desktop's setting no longer applies.
    bool m_reduceMotionSet = false;
    QDateTime m_start;
    Platform::TimerHandle m_ticker;
    GlowPixelsCanvas* m_canvas = nullptr;
    /// What the canvas drew last; a tick that would draw the same again is skipped.
    std::optional<Look> m_shown;

    friend class GlowPixelsCanvas;
};

/// Draws a GlowPixels: the blurred halo and the nine pixels, on an area that leaves room for
/// the blur around the glyph.
class GlowPixelsCanvas final : public QQuickPaintedItem {
    Q_OBJECT

public:
    /// Room for the halo's blur on each side of the glyph.
    static constexpr double kMargin = 3 * GlowPixels::kHaloBlur;

    GlowPixelsCanvas(GlowPixels* glyph);
    void paint(QPainter* painter) override;

private:
    const QImage& haloImage(qreal scale);

    GlowPixels* m_glyph;
    QImage m_halo;
    QColor m_haloColor;
    qreal m_haloScale = 0;
};
