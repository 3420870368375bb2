/*
 * A frameless window on top of the others that shows the search view and borrows the keyboard for
 * it. present() notes the active window before taking focus, activeChanged() records in m_key
 * whether the keyboard arrived, and the end of the fade hides the window and gives the keyboard
 * back. Escape and loss of focus both go through the model's hide(), but after a loss of focus
 * m_key is already false, so nothing is handed back.
 */
#include "Features/Search/SearchPanel.h"

#include "Features/Search/VoiceAsk.h"
#include "NotchCore/SearchViews.h"
#include "Platform/Log.h"
#include "Platform/QmlInstances.h"
#include "Platform/ReduceMotion.h"
#include "Platform/Screens.h"
#include "Platform/X11Window.h"

#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSurfaceFormat>

using NotchCore::FloatingPanel::kFadeOutSeconds;
using NotchCore::FloatingPanel::kSize;

SearchPanel::SearchPanel(QQmlEngine& engine, QuickSearch& model, Platform::Screens& screens,
                         const Platform::ReduceMotion* reduceMotion)
    : m_model(model), m_screens(screens), m_reduceMotion(reduceMotion)
{
    setTitle(QStringLiteral("Quick search"));
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setColor(Qt::transparent);
    QSurfaceFormat f = format();
    // Without an alpha channel the transparent colour would not let the desktop through. The
    // format has to be set before the native window is created.
    f.setAlphaBufferSize(8);
    setFormat(f);
    resize(int(kSize.width), int(kSize.height));

    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Features/Search/QuickSearchView.qml")));
    QVariantMap properties{{QStringLiteral("model"), QVariant::fromValue(&model)}};
    // Voice questions asked while no notch shows are heard in the panel's field.
    if (VoiceAsk* voice = Platform::QmlInstances::find<VoiceAsk>(&engine))
        properties.insert(QStringLiteral("voice"), QVariant::fromValue(voice));
    QObject* made = component.createWithInitialProperties(properties);
    m_view = qobject_cast<QQuickItem*>(made);
    if (!m_view) {
        Log::info(
            QStringLiteral("QuickSearch: the floating panel's view did not load: %1").arg(component.errorString()));
        // The component may have made an object that is not a visual item; when it made nothing,
        // this deletes null, which does nothing.
        delete made;
    } else {
        m_view->setParentItem(contentItem());
        m_view->setSize(QSizeF(kSize.width, kSize.height));
    }

    m_fading.setSingleShot(true);
    m_fading.setInterval(int(kFadeOutSeconds * 1000));
    connect(&m_fading, &QTimer::timeout, this, [this] {
        hide();
        handBackKeyboard();
    });
    connect(this, &QWindow::activeChanged, this, &SearchPanel::activeChanged);
}

SearchPanel::~SearchPanel()
{
    // setParentItem sets only the visual parent, not the owner, so the view is deleted here.
    delete m_view;
}

bool SearchPanel::present()
{
    std::vector<NotchCore::Rect> frames;
    std::optional<NotchCore::Rect> main;
    const QList<Platform::ScreenInfo> screens = m_screens.screens();
    for (const Platform::ScreenInfo& s : screens) {
        frames.push_back({double(s.frame.x()), double(s.frame.y()), double(s.frame.width()), double(s.frame.height())});
        if (!main)
            main = frames.back();
    }
    const QPoint pointer = m_screens.pointer();
    const auto at = NotchCore::FloatingPanel::place(frames, {double(pointer.x()), double(pointer.y())}, main);
    if (!at)
        return false;
    for (const Platform::ScreenInfo& s : screens)
        if (s.screen && s.frame.contains(QPoint(int(at->x + kSize.width / 2), int(at->y))))
            setScreen(s.screen);
    // Reopened during a fade, the panel would otherwise be hidden by the old timer.
    m_fading.stop();
    setPosition(int(at->x), int(at->y));
    const bool reduced = m_reduceMotion && m_reduceMotion->isActive();
    if (m_view) {
        m_view->setProperty("reduceMotion", reduced);
        m_view->setProperty("presented", false);
        QMetaObject::invokeMethod(m_view, "appear");
    }
    // If the panel still holds the keyboard, the window remembered earlier stays the one to return
    // to. This has to be read before show(), after which the panel itself may be active.
    if (!m_key && Platform::X11Window::available()) {
        const WId active = Platform::X11Window::activeWindow();
        m_previousActive = active == winId() ? 0 : active;
    }
    show();
    raise();
    requestActivate();
    return true;
}

void SearchPanel::fadeOut()
{
    // A repeated call must not restart the timer and prolong the fade.
    if (!isVisible() || m_fading.isActive())
        return;
    if (m_view)
        m_view->setProperty("presented", false);
    m_fading.start();
}

void SearchPanel::handBackKeyboard()
{
    if (!m_key)
        return;
    // Cleared first, because activating another window brings activeChanged() back in.
    m_key = false;
    if (Platform::X11Window::available()) {
        if (m_previousActive)
            Platform::X11Window::activate(m_previousActive);
        else
            Platform::X11Window::dropFocus();
    }
    m_previousActive = 0;
}

void SearchPanel::activeChanged()
{
    if (isActive()) {
        m_key = true;
        return;
    }
    // The keyboard went elsewhere (a click in another window): the panel fades out, and
    // the keyboard stays where the user put it.
    if (m_key && isShown()) {
        // Cleared before the fade starts, so that handBackKeyboard() returns early at its end and
        // does not pull focus from the window just clicked.
        m_key = false;
        m_previousActive = 0;
        m_model.hide();
    }
}

void SearchPanel::showEvent(QShowEvent* event)
{
    if (Platform::X11Window::available())
        Platform::X11Window::prepareOverlay(winId());
    QQuickWindow::showEvent(event);
}

void SearchPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        // m_key stays true here, so the previous window gets the keyboard back after the fade.
        m_model.hide();
        return;
    }
    QQuickWindow::keyPressEvent(event);
}
