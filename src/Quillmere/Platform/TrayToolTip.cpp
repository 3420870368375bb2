/*
 * Shows a line of text beside a tray icon after a delay. arm() stores the text and the icon's
 * rectangle and starts a single-shot timer; when it fires, show() sizes, places and fills a small
 * window that paints itself. hide() undoes either stage, so it can be called at any time. The
 * window is kept between showings and reused.
 */
#include "Platform/TrayToolTip.h"

#include <QBackingStore>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace Platform {

namespace {

// As long as the surface's own tooltips wait.
constexpr int kDelayMs = 600;
constexpr int kGap = 6;

} // namespace

/// The label's window, painted through a backing store: no scene graph for a line of text.
class ToolTipWindow final : public QWindow {
public:
    explicit ToolTipWindow(const TrayToolTipLook& look) : m_look(look), m_store(this)
    {
        // The label takes neither focus nor pointer input, so it cannot pull the pointer away from
        // the icon below it.
        setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
        m_font.setFamily(look.fontFamily);
        m_font.setPixelSize(12);
        m_font.setWeight(QFont::Medium);
    }

    QSize sizeFor(const QString& text) const
    {
        const QFontMetrics metrics(m_font);
        // The text is drawn centred, so this leaves 8 pixels on the left and right and 4 above and
        // below.
        return QSize(metrics.horizontalAdvance(text) + 16, metrics.height() + 8);
    }

    void setText(const QString& text)
    {
        m_text = text;
        paint();
    }

protected:
    void exposeEvent(QExposeEvent*) override { paint(); }
    void resizeEvent(QResizeEvent*) override { paint(); }

private:
    void paint()
    {
        // Drawing waits until the window is exposed; the expose event then calls this again with
        // the text already stored.
        if (!isExposed())
            return;
        const QRect area(QPoint(), size());
        m_store.resize(area.size());
        m_store.beginPaint(area);
        {
            QPainter painter(m_store.paintDevice());
            painter.fillRect(area, m_look.background);
            painter.setPen(m_look.border);
            // A one-pixel outline is drawn on the right and bottom edges of its rectangle, one
            // pixel beyond the width and height, so it is shrunk by one to stay inside.
            painter.drawRect(area.adjusted(0, 0, -1, -1));
            painter.setFont(m_font);
            painter.setPen(m_look.text);
            painter.drawText(area, Qt::AlignCenter, m_text);
        }
        m_store.endPaint();
        m_store.flush(area);
    }

    TrayToolTipLook m_look;
    QBackingStore m_store;
    QFont m_font;
    QString m_text;
};

TrayToolTip::TrayToolTip(const TrayToolTipLook& look) : m_look(look)
{
    m_delay.setSingleShot(true);
    m_delay.setInterval(kDelayMs);
    QObject::connect(&m_delay, &QTimer::timeout, [this] { show(); });
}

TrayToolTip::~TrayToolTip() = default;

void TrayToolTip::arm(const QString& text, const QRect& anchor)
{
    // Moving to another icon drops the old label and its timer first. With an empty text or
    // rectangle nothing new is started and the label stays hidden.
    hide();
    m_text = text;
    m_anchor = anchor;
    if (!text.isEmpty() && !anchor.isEmpty())
        m_delay.start();
}

void TrayToolTip::hide()
{
    m_delay.stop();
    if (m_window)
        m_window->hide();
}

QWindow* TrayToolTip::window() const
{
    return m_window.get();
}

bool TrayToolTip::isShown() const
{
    return m_window && m_window->isVisible();
}

void TrayToolTip::show()
{
    if (!m_window)
        m_window = std::make_unique<ToolTipWindow>(m_look);
    const QSize size = m_window->sizeFor(m_text);
    QScreen* screen = QGuiApplication::screenAt(m_anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Without any screen the area is just the label's size at the icon's corner, so the bounds
    // below place the label exactly there.
    const QRect area = screen ? screen->geometry() : QRect(m_anchor.topLeft(), size);
    // Centred under the icon; above it where a tray at the bottom leaves no room, and kept on
    // the screen.
    int x = m_anchor.center().x() - size.width() / 2;
    // QRect::bottom() is the last row inside, hence the 1: an icon at row 0 that is 24 high has
    // bottom 23, and the label starts at row 30.
    int y = m_anchor.bottom() + 1 + kGap;
    if (y + size.height() > area.bottom() + 1)
        y = m_anchor.top() - kGap - size.height();
    // The inner qMax keeps the upper bound from dropping below the lower one when the label is
    // wider than the screen; it then starts at the left edge.
    x = qBound(area.left(), x, qMax(area.left(), area.right() + 1 - size.width()));
    y = qBound(area.top(), y, qMax(area.top(), area.bottom() + 1 - size.height()));
    if (screen)
        m_window->setScreen(screen);
    m_window->setGeometry(QRect(QPoint(x, y), size));
    m_window->setText(m_text);
    m_window->show();
    m_window->raise();
}

} // namespace Platform
