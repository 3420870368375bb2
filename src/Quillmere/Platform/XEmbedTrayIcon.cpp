#include "Platform/XEmbedTrayIcon.h"

#include "Platform/Log.h"
#include "Platform/StatusItem.h"
#include "Platform/TrayToolTip.h"
#include "Platform/Xcb.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSocketNotifier>
#include <QWindow>

#include <functional>
#include <vector>

#include <cstring>

namespace Platform {

using Xcb::Reply;

namespace {

constexpr uint32_t kRequestDock = 0;
// _XEMBED_INFO: protocol version 0, XEMBED_MAPPED so the tray maps the window itself.
constexpr uint32_t kXembedInfo[] = {0, 1};
constexpr int kDefaultSize = 22;

xcb_connection_t* qtConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The atoms of `names` in one round trip.
std::vector<xcb_atom_t> atoms(xcb_connection_t* c, std::initializer_list<QByteArray> names)
{
    std::vector<xcb_intern_atom_cookie_t> cookies;
    for (const QByteArray& name : names)
        cookies.push_back(xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()));
    std::vector<xcb_atom_t> out;
    for (const xcb_intern_atom_cookie_t cookie : cookies) {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
        out.push_back(reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE));
    }
    return out;
}

} // namespace

/// The docked icon: a plain window painted through a backing store. Trays without an alpha
/// visual draw their own background, so it is read back through a parent-relative
/// background before the icon goes over it.
class TrayIconWindow final : public QWindow {
public:
    explicit TrayIconWindow(StatusItem& item) : m_item(item), m_store(this)
    {
        setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        // Placed off the screen until the tray takes it in. Trays size their slot from the
        // window's size hints, so the smallest usable size is stated.
        setMinimumSize(QSize(kDefaultSize, kDefaultSize));
        setGeometry(-2 * kDefaultSize, -2 * kDefaultSize, kDefaultSize, kDefaultSize);
        QObject::connect(&item, &StatusItem::iconChanged, this, [this] { paint(); });
    }

    std::function<void(const QPoint&)> onPress;
    std::function<void(bool)> onHover;

protected:
    bool event(QEvent* event) override
    {
        if (onHover && (event->type() == QEvent::Enter || event->type() == QEvent::Leave))
            onHover(event->type() == QEvent::Enter);
        return QWindow::event(event);
    }
    void hideEvent(QHideEvent*) override
    {
        if (onHover)
            onHover(false);
    }
    void exposeEvent(QExposeEvent*) override { paint(); }
    void resizeEvent(QResizeEvent*) override { paint(); }
    void mousePressEvent(QMouseEvent* event) override
    {
        // The menu opens instead.
        if (onHover)
            onHover(false);
        if (onPress)
            onPress(event->globalPosition().toPoint());
    }

private:
    QImage background(const QSize& size) const
    {
        xcb_connection_t* c = qtConnection();
        if (!c)
            return {};
        const auto id = uint32_t(winId());
        xcb_clear_area(c, 0, id, 0, 0, 0, 0);
        Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(
            c,
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, id, 0, 0, uint16_t(size.width()), uint16_t(size.height()), ~0u),
            nullptr));
        if (!image || image->depth != 24 || xcb_get_image_data_length(image.get()) < size.width() * size.height() * 4)
            return {};
        QImage out(xcb_get_image_data(image.get()), size.width(), size.height(), size.width() * 4,
                   QImage::Format_RGB32);
        return out.copy();
    }

    void paint()
    {
        if (!isExposed())
            return;
        const QSize size = this->size();
        m_store.resize(size);
        const QRect area(QPoint(), size);
        m_store.beginPaint(area);
        {
            QPainter painter(m_store.paintDevice());
            const QImage behind = background(size * devicePixelRatio());
            if (behind.isNull())
                painter.fillRect(area, Qt::black);
            else
                painter.drawImage(area, behind);
            const int side = qMin(size.width(), size.height());
            const QPixmap icon = m_item.icon().pixmap(QSize(side, side), devicePixelRatio());
            const QSize drawn = icon.deviceIndependentSize().toSize();
            painter.drawPixmap((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2, icon);
        }
        m_store.endPaint();
        m_store.flush(area);
    }

    StatusItem& m_item;
    QBackingStore m_store;
};

XEmbedTrayIcon::XEmbedTrayIcon(StatusItem& item, QObject* parent) : QObject(parent), m_item(item)
{
}

XEmbedTrayIcon::~XEmbedTrayIcon()
{
    m_window.reset();
    m_toolTip.reset();
    delete m_notifier;
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool XEmbedTrayIcon::start(QString* why)
{
    if (m_connection)
        return true;
    if (!qtConnection()) {
        *why = QStringLiteral("the display is not X11");
        return false;
    }
    xcb_connection_t* c = Xcb::connectOwn(why);
    if (!c)
        return false;
    int screenNumber = 0;
    if (const char* display = std::getenv("DISPLAY")) {
        // ":0.1" names screen 1; most displays have only screen 0.
        const char* dot = std::strrchr(display, '.');
        const char* colon = std::strrchr(display, ':');
        if (dot && colon && dot > colon)
            screenNumber = std::atoi(dot + 1);
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    m_connection = c;
    m_root = screens.data->root;
    const std::vector<xcb_atom_t> named = atoms(c,
                                                {"_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber), "MANAGER",
                                                 "_NET_SYSTEM_TRAY_OPCODE", "_XEMBED_INFO"});
    m_selection = named[0];
    m_manager = named[1];
    m_opcode = named[2];
    m_xembedInfo = named[3];
    // A tray that starts later announces itself with a MANAGER message to the root window.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, m_root, XCB_CW_EVENT_MASK, &mask);
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &XEmbedTrayIcon::readEvents);
    findTray();
    return true;
}

void XEmbedTrayIcon::setWanted(bool wanted)
{
    if (wanted == m_wanted)
        return;
    m_wanted = wanted;
    if (wanted && m_tray)
        dock();
    else if (!wanted)
        undock();
}

void XEmbedTrayIcon::findTray()
{
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr));
    const uint32_t tray = owner ? owner->owner : 0;
    if (tray == m_tray)
        return;
    m_tray = tray;
    // A window docked in the tray before is handed back to the root; a new one docks anew.
    m_window.reset();
    m_requested = false;
    setDocked(false);
    if (!tray)
        return;
    // Its window going away says the tray has quit.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, tray, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);
    if (m_wanted)
        dock();
}

void XEmbedTrayIcon::dock()
{
    xcb_connection_t* c = qtConnection();
    // A second request would move the window to a new slot and empty the first.
    if (!c || !m_tray || m_requested)
        return;
    if (!m_window) {
        m_window = std::make_unique<TrayIconWindow>(m_item);
        m_window->onPress = [this](const QPoint& pos) { emit clicked(pos); };
        m_window->onHover = [this](bool inside) { hovered(inside); };
    }
    // Our window and the request go over Qt's connection, in order after its creation.
    const auto id = uint32_t(m_window->winId());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, m_xembedInfo, m_xembedInfo, 32, 2, kXembedInfo);
    const uint32_t parentRelative = XCB_BACK_PIXMAP_PARENT_RELATIVE;
    xcb_change_window_attributes(c, id, XCB_CW_BACK_PIXMAP, &parentRelative);
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = m_tray;
    ev.type = m_opcode;
    ev.data.data32[0] = XCB_CURRENT_TIME;
    ev.data.data32[1] = kRequestDock;
    ev.data.data32[2] = id;
    // Our connection follows the window into the tray and out of it, so the window must
    // be on the server first: a round trip on Qt's connection makes sure.
    Reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, id, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);
    xcb_send_event(c, 0, m_tray, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
    xcb_flush(c);
    m_requested = true;
}

void XEmbedTrayIcon::undock()
{
    if (m_window)
        m_window->hide();
    m_window.reset();
    m_requested = false;
    setDocked(false);
}

void XEmbedTrayIcon::setDocked(bool docked)
{
    if (!docked && m_toolTip)
        m_toolTip->hide();
    if (docked == m_docked)
        return;
    m_docked = docked;
    emit dockedChanged();
}

void XEmbedTrayIcon::hovered(bool inside)
{
    if (!inside) {
        if (m_toolTip)
            m_toolTip->hide();
        return;
    }
    if (m_item.toolTip().isEmpty())
        return;
    if (!m_toolTip)
        m_toolTip = std::make_unique<TrayToolTip>();
    m_toolTip->arm(m_item.toolTip(), geometry());
}

QRect XEmbedTrayIcon::geometry() const
{
    xcb_connection_t* c = qtConnection();
    if (!m_docked || !m_window || !c)
        return {};
    const auto id = uint32_t(m_window->winId());
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, m_root, 0, 0), nullptr));
    if (!geometry || !origin)
        return {};
    // X pixels to Qt's coordinates.
    const qreal ratio = m_window->devicePixelRatio();
    return QRect(QPoint(int(origin->dst_x / ratio), int(origin->dst_y / ratio)),
                 QSize(int(geometry->width / ratio), int(geometry->height / ratio)));
}

void XEmbedTrayIcon::readEvents()
{
    if (!m_connection)
        return;
    bool look = false;
    while (xcb_generic_event_t* raw = xcb_poll_for_event(m_connection)) {
        Reply<xcb_generic_event_t> event(raw);
        switch (event->response_type & 0x7f) {
        case XCB_CLIENT_MESSAGE: {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
            if (message->type == m_manager && message->data.data32[1] == m_selection)
                look = true;
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            // Into the tray's slot, or back to the root when the tray lets it go.
            const auto* moved = reinterpret_cast<const xcb_reparent_notify_event_t*>(event.get());
            if (!m_window || moved->window != uint32_t(m_window->winId()))
                break;
            if (moved->parent == m_root) {
                // Never left on the desktop; the next tray to announce itself docks a new one.
                m_window.reset();
                m_requested = false;
            } else if (!m_window->isVisible()) {
                // Mapped only once inside: the tray's slot takes the map request and sizes
                // itself from it, where a window mapped before is seen as hidden.
                m_window->show();
            }
            setDocked(moved->parent != m_root);
            break;
        }
        case XCB_DESTROY_NOTIFY:
            if (reinterpret_cast<const xcb_destroy_notify_event_t*>(event.get())->window == m_tray) {
                // A docked window is handed back to the root when its tray goes; made afresh next time.
                m_tray = 0;
                m_window.reset();
                m_requested = false;
                setDocked(false);
                look = true;
            }
            break;
        default:
            break;
        }
    }
    if (xcb_connection_has_error(m_connection)) {
        Log::info(QStringLiteral("Cannot follow the system tray any longer because the X server connection broke"));
        delete m_notifier;
        m_notifier = nullptr;
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return;
    }
    if (look)
        findTray();
}

} // namespace Platform
