/*
 * Computes the brightness of a 3 × 3 grid and its halo as functions of time, and runs the item
 * that shows them. Two times go in: t, a base that keeps glyphs in step with one another, and
 * since, the seconds from the start of the current mode. The setters store a value, then
 * updateTimeline() starts or stops the ticker where the value affects it, and redraw() schedules a
 * paint. The canvas takes its frame from lookNow() and leaves it in m_shown, which tick() compares
 * with the frames due next to skip needless paints.
 */
#include "Features/Agents/GlowPixels.h"

#include "Platform/Log.h"
#include "Platform/QmlInstances.h"
#include "Platform/ReduceMotion.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kReferenceEpoch = 978307200.0; // 2001-01-01T00:00:00Z in Unix seconds

// Shifts a sine into the range 0 to 1 at 0.9 cycles a second, so one pulse lasts about 1.11 s; t =
// 0 gives 0.5, on the rise.
double pulseWave(double t)
{
    return 0.5 + 0.5 * std::sin(2 * std::numbers::pi * 0.9 * t);
}

// One pass of a Gaussian blur along rows (or columns) of an 8-bit alpha image.
void blurPass(QImage& image, double sigma, bool horizontal)
{
    // Beyond three sigmas the weights are negligible. Sigma 8 gives radius 24 and 49 weights, and
    // 24 is also the margin the canvas leaves around the glyph.
    const int radius = int(std::ceil(3 * sigma));
    std::vector<double> kernel(2 * radius + 1);
    double sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[i + radius] = std::exp(-(i * i) / (2 * sigma * sigma));
    // With weights that sum to 1, the inside of a large even area keeps its alpha.
    for (double& k : kernel)
        k /= sum;

    // The pass overwrites the image while neighbours still need the old values, so it reads from a
    // copy.
    const QImage source = image.copy();
    const int w = image.width();
    const int h = image.height();
    for (int y = 0; y < h; ++y) {
        uchar* out = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            double value = 0;
            for (int i = -radius; i <= radius; ++i) {
                const int sx = horizontal ? x + i : x;
                const int sy = horizontal ? y : y + i;
                // Samples outside the image count as transparent and the other weights are not
                // scaled up, so the blur fades towards the border.
                if (sx < 0 || sy < 0 || sx >= w || sy >= h)
                    continue;
                value += kernel[i + radius] * source.constScanLine(sy)[sx];
            }
            out[x] = uchar(std::lround(std::clamp(value, 0.0, 255.0)));
        }
    }
}

} // namespace

GlowPixels::Mode GlowPixels::modeFor(AgentPhase phase)
{
    switch (phase) {
    case AgentPhase::waiting:
        return Mode::pulse;
    case AgentPhase::done:
        return Mode::done;
    default:
        return Mode::walk;
    }
}

QString GlowPixels::toString(Mode mode)
{
    switch (mode) {
    case Mode::walk:
        return QStringLiteral("walk");
    case Mode::pulse:
        return QStringLiteral("pulse");
    case Mode::done:
        return QStringLiteral("done");
    }
    return {};
}

std::optional<GlowPixels::Mode> GlowPixels::modeFromString(const QString& raw)
{
    // Comparing with toString() keeps one spelling for both directions; the match is
    // case-sensitive.
    for (Mode mode : {Mode::walk, Mode::pulse, Mode::done}) {
        if (raw == toString(mode))
            return mode;
    }
    return std::nullopt;
}

double GlowPixels::pixel(Mode mode, bool animated, bool reduceMotion, int r, int c, double t, double since)
{
    // The still picture of a walk is its step 0, diagonal bands of 0.2, 0.4 and 1.0; the other
    // modes show every pixel fully lit.
    if (reduceMotion)
        return mode == Mode::walk ? level[(r + c) % 3] : 1.0;
    switch (mode) {
    case Mode::walk: {
        // The bands move on every quarter second: t = 0.5 gives k = 2, so the top left pixel takes
        // level[2] = 1.0. The remainder is taken as a double because 4 * t, counted from 2001, is
        // too large for an int.
        const int k = animated ? int(std::fmod(std::floor(4 * t), 3.0)) : 0;
        return level[(r + c + k) % 3];
    }
    case Mode::pulse: {
        // Steps from the centre: 0 there, 1 at the sides, 2 in the corners. Each step delays the
        // wave by 0.12 s, so the pulse spreads outwards, between 0.35 and 1.
        const int d = std::abs(r - 1) + std::abs(c - 1);
        return 0.35 + 0.65 * pulseWave(t - 0.12 * d);
    }
    case Mode::done: {
        // Each diagonal starts 0.09 s after the one before and fills in 0.12 s. At since = 0.24
        // the centre has h = (0.24 - 0.18) / 0.12 = 0.5 and brightness 0.575; the bottom right
        // pixel is full at 0.48 s.
        const double h = (since - 0.09 * (r + c)) / 0.12;
        return h < 0 ? 0.15 : 0.15 + 0.85 * std::min(h, 1.0);
    }
    }
    return 1.0;
}

double GlowPixels::halo(Mode mode, bool reduceMotion, double t, double since)
{
    if (reduceMotion || mode == Mode::walk)
        return 0.45;
    // Swings between 0.3 and 0.7, in step with the centre pixel, which has no delay.
    if (mode == Mode::pulse)
        return 0.3 + 0.4 * pulseWave(t);
    // The halo holds 0.45 until the fill is nearly over, flashes to about 0.95 just after 0.45 s,
    // then decays: half a second later it is near 0.52.
    const double d = std::max(since - 0.45, 0.0);
    return d == 0 ? 0.45 : 0.45 + 0.5 * std::exp(-4 * d);
}

GlowPixels::Look GlowPixels::look(Mode mode, bool animated, bool reduceMotion, double t, double since)
{
    Look look;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            look.pixels[std::size_t(3 * r + c)] = pixel(mode, animated, reduceMotion, r, c, t, since);
    }
    look.halo = halo(mode, reduceMotion, t, since);
    return look;
}

bool GlowPixels::changesFrom(const Look& shown, Mode mode, bool animated, bool reduceMotion, double t, double since)
{
    // The second look covers a step that falls between this tick and the next. A walk ticked just
    // before t = 0.25 still matches what is shown, but the look one interval ahead does not, so it
    // is redrawn now.
    return look(mode, animated, reduceMotion, t, since) != shown
        || look(mode, animated, reduceMotion, t + kFrameInterval, since + kFrameInterval) != shown;
}

double GlowPixels::referenceSeconds(const QDateTime& time)
{
    return time.toMSecsSinceEpoch() / 1000.0 - kReferenceEpoch;
}

GlowPixels::GlowPixels(QQuickItem* parent) : QQuickItem(parent)
{
    // The canvas must exist before setImplicitSize(), whose resize reaches placeCanvas() through
    // geometryChange(). As a child of the glyph it is deleted with it.
    m_canvas = new GlowPixelsCanvas(this);
    setImplicitSize(kSide, kSide);
    placeCanvas();
    connect(this, &QQuickItem::visibleChanged, this, &GlowPixels::updateTimeline);
}

GlowPixels::~GlowPixels()
{
    m_ticker.cancel();
}

void GlowPixels::classBegin()
{
    // The QML engine calls this before it assigns properties, so the clock is there when the first
    // mode and flags arrive. Sources given earlier through setSources() are kept.
    QQuickItem::classBegin();
    if (!m_clock)
        setSources(Platform::QmlInstances::of<Platform::Clock>(this),
                   Platform::QmlInstances::of<Platform::ReduceMotion>(this));
}

void GlowPixels::setSources(Platform::Clock* clock, Platform::ReduceMotion* reduceMotion)
{
    m_clock = clock;
    // now() reads m_clock, so the start is taken after the new clock is in place; both ends of
    // since() then come from the same clock.
    m_start = now();
    if (m_desktopMotion)
        disconnect(m_desktopMotion, nullptr, this, nullptr);
    m_desktopMotion = reduceMotion;
    if (m_desktopMotion) {
        connect(m_desktopMotion, &Platform::ReduceMotion::activeChanged, this, [this] {
            if (!m_reduceMotionSet)
                applyReduceMotion(m_desktopMotion->isActive());
        });
    }
    if (!m_reduceMotionSet)
        applyReduceMotion(m_desktopMotion && m_desktopMotion->isActive());
    // applyReduceMotion() returns early when the flag does not change, yet a clock that has just
    // arrived may allow frames to start.
    updateTimeline();
}

QDateTime GlowPixels::now() const
{
    // A glyph without a clock shows the wall-clock frame and never moves. Only instants are
    // compared here, so the time zone is not looked up.
    return m_clock ? m_clock->nowUtc() : QDateTime::currentDateTimeUtc();
}

void GlowPixels::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    // Colour has no bearing on whether frames run, so the timeline is left alone; the next paint
    // rebuilds the halo image for the new colour.
    redraw();
}

void GlowPixels::setAnimated(bool animated)
{
    if (animated == m_animated)
        return;
    m_animated = animated;
    emit animatedChanged();
    updateTimeline();
    redraw();
}

void GlowPixels::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    // The mode given while the view is being made is its first look, not a change.
    if (isComponentComplete())
        m_start = now();
    emit modeChanged();
    updateTimeline();
    redraw();
}

void GlowPixels::setModeName(const QString& raw)
{
    const std::optional<Mode> mode = modeFromString(raw);
    if (!mode) {
        Log::info(QStringLiteral("GlowPixels: unknown mode \"%1\" ignored").arg(raw));
        return;
    }
    setMode(*mode);
}

void GlowPixels::setReduceMotion(bool reduceMotion)
{
    // Set even when the value stays the same, so that later desktop changes no longer reach this
    // glyph.
    m_reduceMotionSet = true;
    applyReduceMotion(reduceMotion);
}

void GlowPixels::resetReduceMotion()
{
    m_reduceMotionSet = false;
    applyReduceMotion(m_desktopMotion && m_desktopMotion->isActive());
}

void GlowPixels::applyReduceMotion(bool reduceMotion)
{
    if (reduceMotion == m_reduceMotion)
        return;
    m_reduceMotion = reduceMotion;
    emit reduceMotionChanged();
    updateTimeline();
    redraw();
}

double GlowPixels::t() const
{
    return referenceSeconds(now());
}

double GlowPixels::since() const
{
    return m_start.msecsTo(now()) / 1000.0;
}

double GlowPixels::pixelAt(int r, int c) const
{
    return pixel(m_mode, m_animated, m_reduceMotion, r, c, t(), since());
}

double GlowPixels::haloNow() const
{
    return halo(m_mode, m_reduceMotion, t(), since());
}

GlowPixels::Look GlowPixels::lookNow() const
{
    return look(m_mode, m_animated, m_reduceMotion, t(), since());
}

void GlowPixels::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    placeCanvas();
}

// Done runs without the animated flag because its fill plays from m_start. A pulse that is not
// animated takes no frames and shows the wave as it stands at each paint.
void GlowPixels::updateTimeline()
{
    // A hidden glyph draws nothing, so it takes no frames either.
    const bool wanted = (m_animated || m_mode == Mode::done) && !m_reduceMotion && m_clock && isVisible();
    // Leaves a running subscription untouched and keeps runningChanged for real changes of state.
    if (wanted == m_ticker.isActive())
        return;
    if (wanted)
        m_ticker = AnimationTicker::of(*m_clock).subscribe(this, [this] { tick(); });
    else
        m_ticker.cancel();
    emit runningChanged();
}

void GlowPixels::redraw()
{
    m_canvas->update();
}

// Before the first paint m_shown is empty, so a tick then always asks for a redraw.
void GlowPixels::tick()
{
    // A walk steps four times a second and a settled fill stands still: the ticks between
    // steps would redraw and flush the same picture.
    if (m_shown && !changesFrom(*m_shown, m_mode, m_animated, m_reduceMotion, t(), since()))
        return;
    redraw();
}

void GlowPixels::placeCanvas()
{
    // The glyph stays centred in whatever frame its caller gives it.
    const double side = kSide + 2 * GlowPixelsCanvas::kMargin;
    // The side is 21 + 2 * 24 = 69. In a frame of natural size the canvas sits at -24, -24, which
    // puts the grid exactly over the item.
    m_canvas->setSize(QSizeF(side, side));
    m_canvas->setPosition(QPointF((width() - side) / 2, (height() - side) / 2));
}

GlowPixelsCanvas::GlowPixelsCanvas(GlowPixels* glyph) : QQuickPaintedItem(glyph), m_glyph(glyph)
{
    setAntialiasing(true);
}

const QImage& GlowPixelsCanvas::haloImage(qreal scale)
{
    const QColor colour = m_glyph->color();
    // Blurring is the costly part, so the image is reused while colour and scale stay the same;
    // the brightness of the halo is applied later as painter opacity.
    if (!m_halo.isNull() && colour == m_haloColor && scale == m_haloScale)
        return m_halo;
    // Counted in device pixels and rounded up: 69 points at scale 1.5 need 104.
    const int side = int(std::ceil((GlowPixels::kSide + 2 * kMargin) * scale));
    QImage mask(side, side, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(kMargin, kMargin, GlowPixels::kSide, GlowPixels::kSide), GlowPixels::kHaloRadius,
                             GlowPixels::kHaloRadius);
        p.fillPath(shape, Qt::black);
    }
    // A Gaussian blur splits into a row pass and a column pass with the same result as a square
    // kernel, at far less work. Sigma is scaled because the mask is in device pixels.
    blurPass(mask, GlowPixels::kHaloBlur * scale, true);
    blurPass(mask, GlowPixels::kHaloBlur * scale, false);

    m_halo = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    m_halo.fill(colour);
    {
        QPainter p(&m_halo);
        // Keeps the flat colour only as far as the mask is opaque, which turns the blurred alpha
        // into a tinted halo.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, mask);
    }
    // Set after the mask is drawn, so that mask and halo match pixel for pixel; from here on the
    // image measures its size in points.
    m_halo.setDevicePixelRatio(scale);
    m_haloColor = colour;
    m_haloScale = scale;
    return m_halo;
}

void GlowPixelsCanvas::paint(QPainter* painter)
{
    const qreal scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const GlowPixels::Look look = m_glyph->lookNow();
    m_glyph->m_shown = look;

    painter->save();
    painter->setOpacity(look.halo);
    painter->drawImage(QPointF(0, 0), haloImage(scale));
    painter->restore();

    QColor colour = m_glyph->color();
    const double alpha = colour.alphaF();
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Brightness scales the colour's own alpha: a colour at 0.5 with a pixel at 0.4 is
            // drawn at 0.2.
            colour.setAlphaF(float(alpha * look.pixels[std::size_t(3 * r + c)]));
            painter->fillRect(QRectF(kMargin + c * GlowPixels::kPixel, kMargin + r * GlowPixels::kPixel,
                                     GlowPixels::kPixel, GlowPixels::kPixel),
                              colour);
        }
    }
}
