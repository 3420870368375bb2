/*
 * Shows a StatusItem's rows as a popup window drawn by QML. The first popup() builds the view,
 * which is then reused; each popup() lets the owner refresh the rows, copies them into the view,
 * places the window and grabs keyboard and mouse. The menu closes when a row is chosen, when a
 * press lands outside it or when it loses activation. A pick goes from the QML or a shortcut
 * through choose() to the item, after the menu has closed.
 */
#include "Platform/StatusMenuPopup.h"

#include "Platform/Log.h"
#include "Platform/StatusItem.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QTimer>

namespace Platform {

namespace {

// QML reads each row as a map under these keys. It is a snapshot: rows changed later appear at the
// next popup().
QVariantList rowsOf(const StatusItem& item)
{
    QVariantList out;
    for (const StatusMenuRow& row : item.rows()) {
        out.append(QVariantMap{{QStringLiteral("id"), row.id},
                               {QStringLiteral("title"), row.title},
                               {QStringLiteral("shortcut"), row.shortcut},
                               {QStringLiteral("enabled"), row.enabled},
                               {QStringLiteral("separator"), row.separator}});
    }
    return out;
}

} // namespace

StatusMenuPopup::StatusMenuPopup(StatusItem& item, const StatusMenuLook& look, QObject* parent)
    : QObject(parent), m_item(item), m_look(look)
{
}

StatusMenuPopup::~StatusMenuPopup() = default;

void StatusMenuPopup::build()
{
    m_view = std::make_unique<QQuickView>();
    m_view->setFlags(Qt::Popup | Qt::FramelessWindowHint);
    m_view->setColor(m_look.background);
    m_view->setResizeMode(QQuickView::SizeViewToRootObject);
    m_view->setTitle(QStringLiteral("Quillmere"));
    // Set before the source loads, so the root object has them from its creation. They are not set
    // again on later openings.
    m_view->setInitialProperties({
        {QStringLiteral("popup"), QVariant::fromValue(static_cast<QObject*>(this))},
        {QStringLiteral("background"), m_look.background},
        {QStringLiteral("borderColor"), m_look.border},
        {QStringLiteral("highlight"), m_look.highlight},
        {QStringLiteral("textColor"), m_look.text},
        {QStringLiteral("dimColor"), m_look.dimText},
        {QStringLiteral("shortcutColor"), m_look.shortcutText},
        {QStringLiteral("fontFamily"), m_look.fontFamily},
    });
    m_view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Platform/StatusMenuPopup.qml")));
    if (m_view->status() != QQuickView::Ready)
        Log::info(QStringLiteral("Cannot show the status menu because its view did not load"));
    m_view->installEventFilter(this);
    // Another window taking the keyboard closes the menu, as a click elsewhere does.
    connect(m_view.get(), &QWindow::activeChanged, this, [this] {
        // A window may report itself inactive before it was ever activated. Only a loss that
        // follows an activation closes the menu, or it could vanish while opening.
        if (m_view->isActive())
            m_wasActive = true;
        else if (m_wasActive)
            close();
    });
}

void StatusMenuPopup::popup(const QPoint& pos)
{
    if (!m_view)
        build();
    QQuickItem* root = m_view->rootObject();
    // The QML failed to load. The view is kept, so later calls end here too without building or
    // logging again.
    if (!root)
        return;
    // The order matters: the owner may replace the rows in answer to this, and the root's implicit
    // size is read only once it has the new ones.
    m_item.prepareMenu();
    root->setProperty("rows", rowsOf(m_item));
    root->setProperty("current", -1);
    const QSize size(qCeil(root->implicitWidth()), qCeil(root->implicitHeight()));
    QScreen* screen = QGuiApplication::screenAt(pos);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(pos, size);
    // Below and to the right of the point where it fits, above or to the left where it does
    // not: a tray at the bottom of the screen opens the menu upwards.
    int x = pos.x() + size.width() <= area.right() + 1 ? pos.x() : pos.x() - size.width();
    // On a 1920 by 1080 screen at the origin, a 200 by 300 menu asked for at (1900, 1070) would
    // reach 2100 and 1370, so it flips to (1700, 770). The + 1 is there because QRect's right()
    // and bottom() name the last pixel inside.
    int y = pos.y() + size.height() <= area.bottom() + 1 ? pos.y() : pos.y() - size.height();
    // The inner qMax keeps the upper bound from falling below the lower one when the menu is
    // larger than the screen; it then starts at the left or top edge.
    x = qBound(area.left(), x, qMax(area.left(), area.right() + 1 - size.width()));
    y = qBound(area.top(), y, qMax(area.top(), area.bottom() + 1 - size.height()));
    if (screen)
        m_view->setScreen(screen);
    m_view->setGeometry(QRect(QPoint(x, y), size));
    m_wasActive = false;
    m_view->show();
    m_view->raise();
    m_view->requestActivate();
    m_view->setKeyboardGrabEnabled(true);
    m_view->setMouseGrabEnabled(true);
    root->forceActiveFocus();
}

void StatusMenuPopup::close()
{
    // Hiding can change the activation and lead back here, so a menu already hidden is left alone.
    if (!m_view || !m_view->isVisible())
        return;
    m_view->setMouseGrabEnabled(false);
    m_view->setKeyboardGrabEnabled(false);
    m_view->hide();
}

bool StatusMenuPopup::isOpen() const
{
    return m_view && m_view->isVisible();
}

void StatusMenuPopup::choose(const QString& id)
{
    close();
    // After the QML handler has returned: an action may quit or open a window.
    QTimer::singleShot(0, &m_item, [item = &m_item, id] { item->choose(id); });
}

bool StatusMenuPopup::eventFilter(QObject* watched, QEvent* event)
{
    // A row's shortcut picks it while the menu is open.
    if (watched == m_view.get() && event->type() == QEvent::KeyPress) {
        const auto* press = static_cast<QKeyEvent*>(event);
        // Keys without one of these modifiers, Shift alone included, go on to the QML.
        if (press->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
            // Native text is the form the rows use, such as "Ctrl+Q", so plain string equality is
            // enough.
            const QString pressed = QKeySequence(press->keyCombination()).toString(QKeySequence::NativeText);
            for (const StatusMenuRow& row : m_item.rows()) {
                if (!row.separator && row.enabled && !row.shortcut.isEmpty() && row.shortcut == pressed) {
                    choose(row.id);
                    return true;
                }
            }
        }
    }
    // With the pointer grabbed, a press anywhere else arrives here outside the window.
    if (watched == m_view.get() && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        // The position is relative to the window, so the test rectangle starts at (0, 0); a press
        // left of the menu has a negative x.
        if (!QRect(QPoint(), m_view->size()).contains(press->position().toPoint())) {
            close();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Platform
