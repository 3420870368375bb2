/*
 * Shows a translucent rectangle that fades in at a frame or glides to it. The first show() with a
 * non-empty frame makes one window and one animation, and later calls use them again. The
 * animation runs from 0 to 1 and its handler works from m_from, m_target and m_fading, so show()
 * stops it, sets those three and then starts it. Drawing is a static function that the window's
 * paint event calls with its own size and the highlight colour.
 */
#include "Features/Windows/SnapPreviewWindow.h"

#include "Platform/X11Window.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QSurfaceFormat>
#include <QVariantAnimation>

class SnapPreviewWindow::Window final : public QRasterWindow {
public:
    Window()
    {
        setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                 | Qt::WindowTransparentForInput);
        QSurfaceFormat f = format();
        // The fill and corners need an alpha channel to be see-through. The format counts only
        // when the platform window is created, so it is set before the first show.
        f.setAlphaBufferSize(8);
        setFormat(f);
        setTitle(QStringLiteral("Snap preview"));
    }

    void showAt(const QRect& frame)
    {
        setGeometry(frame);
        if (!isVisible()) {
            show();
            // Clicks fall through to the windows beneath, on X11 by an empty input shape.
            if (Platform::X11Window::available())
                Platform::X11Window::setClickThrough(winId(), true);
            // A new window goes on top of the stays-on-top layer; lowering it keeps it in that
            // layer but under the notch panel, so it never covers the picker.
            lower();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Source mode writes the transparent pixels as they are; blended over, a transparent fill
        // would leave the old content in place.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(QPoint(), size()), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        SnapPreviewWindow::paint(painter, size(), SnapPreviewWindow::accent());
    }
};

SnapPreviewWindow::SnapPreviewWindow(QObject* parent) : QObject(parent)
{
}

SnapPreviewWindow::~SnapPreviewWindow() = default;

void SnapPreviewWindow::show(const QRect& frame)
{
    if (frame.isEmpty()) {
        hide();
        return;
    }
    if (!m_window) {
        m_window = std::make_unique<Window>();
        m_glide = new QVariantAnimation(this);
        m_glide->setDuration(kGlideMs);
        m_glide->setStartValue(0.0);
        m_glide->setEndValue(1.0);
        m_glide->setEasingCurve(QEasingCurve(QEasingCurve::OutCubic));
        connect(m_glide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            const double t = value.toDouble();
            // Half-way through the time OutCubic gives t = 0.875, so an edge going from 100 to 300
            // stands at 275.
            const auto mix = [t](int a, int b) { return qRound(a + (b - a) * t); };
            m_window->setGeometry(
                QRect(QPoint(mix(m_from.left(), m_target.left()), mix(m_from.top(), m_target.top())),
                      QSize(mix(m_from.width(), m_target.width()), mix(m_from.height(), m_target.height()))));
            if (m_fading)
                m_window->setOpacity(t);
        });
    }
    // start() does nothing on a running animation, so a glide under way must be stopped to begin
    // again from 0.
    m_glide->stop();
    m_target = frame;
    // A hidden preview fades in where it belongs; a shown one glides there.
    m_fading = !m_window->isVisible();
    if (m_fading) {
        m_from = frame;
        m_window->setOpacity(0);
        m_window->showAt(frame);
    } else {
        m_from = m_window->geometry();
        // A fade cut short would otherwise stay half transparent, as the handler leaves the
        // opacity alone while gliding.
        m_window->setOpacity(1);
    }
    m_glide->start();
}

void SnapPreviewWindow::hide()
{
    if (m_glide)
        m_glide->stop();
    if (m_window)
        m_window->hide();
}

bool SnapPreviewWindow::isShown() const
{
    return m_window && m_window->isVisible();
}

QWindow* SnapPreviewWindow::window() const
{
    return m_window.get();
}

void SnapPreviewWindow::paint(QPainter& painter, QSize size, const QColor& accent)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the outline, so half its width comes off each side: a 200 × 100
    // surface gives a box at (1, 1) of 198 × 98.
    const QRectF box = QRectF(QPointF(), size).adjusted(kBorder / 2, kBorder / 2, -kBorder / 2, -kBorder / 2);
    QColor fill = accent;
    fill.setAlphaF(0.18f);
    QColor line = accent;
    line.setAlphaF(0.8f);
    painter.setPen(QPen(line, kBorder));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, kRadius, kRadius);
}

QColor SnapPreviewWindow::accent()
{
    return QGuiApplication::palette().color(QPalette::Highlight);
}
