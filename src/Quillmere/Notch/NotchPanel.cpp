/*
 * Keeps a frameless overlay window in step with X11: its click-through region, its stacking hints
 * and who holds the keyboard. Focus is a round trip: makeKey() remembers the active window and
 * asks for activation, onActiveChanged() records the result in m_key, and resignKey() hands focus
 * back. Without X11 those platform calls are skipped and the Qt flags remain.
 */
#include "Notch/NotchPanel.h"

#include "Platform/X11Window.h"

#include <QKeyEvent>
#include <QScreen>
#include <QSurfaceFormat>

NotchPanel::NotchPanel(QScreen* screen)
{
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setColor(Qt::transparent);
    // The alpha channel must be requested before the native window exists; later format changes
    // have no effect on it.
    QSurfaceFormat f = format();
    f.setAlphaBufferSize(8);
    setFormat(f);
    if (screen) {
        setScreen(screen);
        setGeometry(frameFor(screen->geometry()));
    } else {
        resize(kWidth, kHeight);
    }
    connect(this, &QWindow::activeChanged, this, &NotchPanel::onActiveChanged);
}

// A screen at x 1920, 1440 wide, gives 1920 + (1440 - 800) / 2 = 2240.
QRect NotchPanel::frameFor(const QRect& screenGeometry)
{
    return QRect(screenGeometry.x() + (screenGeometry.width() - kWidth) / 2, screenGeometry.y(), kWidth, kHeight);
}

void NotchPanel::setIgnoresMouseEvents(bool value)
{
    if (m_ignoresMouseEvents == value)
        return;
    m_ignoresMouseEvents = value;
    applyInputShape();
    emit ignoresMouseEventsChanged();
}

void NotchPanel::applyInputShape()
{
    // Before the native window exists the value is only stored; showEvent() applies it, including
    // the initial true, which the setter never sees as a change.
    if (handle() && Platform::X11Window::available())
        Platform::X11Window::setClickThrough(winId(), m_ignoresMouseEvents);
}

void NotchPanel::makeKey()
{
    // Skipped while the panel is key, so a repeated call cannot overwrite the window to return to.
    if (!m_key && Platform::X11Window::available()) {
        const WId active = Platform::X11Window::activeWindow();
        m_previousActive = active == winId() ? 0 : active;
    }
    setFlag(Qt::WindowDoesNotAcceptFocus, false);
    requestActivate();
}

void NotchPanel::resignKey()
{
    if (m_key) {
        // Cleared before another window is activated, so the resulting activeChanged does not
        // resign a second time.
        m_key = false;
        setFlag(Qt::WindowDoesNotAcceptFocus, true);
        if (isActive() && Platform::X11Window::available()) {
            if (m_previousActive)
                Platform::X11Window::activate(m_previousActive);
            else
                Platform::X11Window::dropFocus();
        }
        m_previousActive = 0;
    }
    // Runs even if the panel was not key, so the callback must tolerate repeated calls.
    if (m_onResignKey)
        m_onResignKey();
}

void NotchPanel::onActiveChanged()
{
    if (isActive()) {
        m_key = true;
    } else if (m_key) {
        // Focus went elsewhere (a click in another window): the same as resigning.
        resignKey();
    }
}

void NotchPanel::showEvent(QShowEvent* event)
{
    // Runs before the window is mapped, so the window manager sees the hints at once.
    if (Platform::X11Window::available()) {
        Platform::X11Window::prepareOverlay(winId());
        applyInputShape();
    }
    QQuickWindow::showEvent(event);
}

void NotchPanel::exposeEvent(QExposeEvent* event)
{
    if (isExposed() && !m_requestedOverlay && Platform::X11Window::available()) {
        // Once mapped, the window manager owns _NET_WM_STATE: ask it.
        m_requestedOverlay = true;
        Platform::X11Window::requestOverlay(winId());
        // The window manager's frame exists now; it takes the input region too.
        applyInputShape();
    }
    QQuickWindow::exposeEvent(event);
}

void NotchPanel::keyPressEvent(QKeyEvent* event)
{
    // Escape stops here and does not reach the view's items; focus is left to the callback.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        if (m_onResignKey)
            m_onResignKey();
        return;
    }
    QQuickWindow::keyPressEvent(event);
}
