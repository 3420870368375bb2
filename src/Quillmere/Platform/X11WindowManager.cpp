#include "Platform/WindowManager.h"

#include "App/Log.h"
#include "Platform/DesktopEntries.h"
#include "Platform/ScreenSpace.h"
#include "Platform/Xcb.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QThread>

#include <xcb/res.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Platform {

namespace {
using Xcb::Reply;
using PropertyReply = Reply<xcb_get_property_reply_t>;

constexpr uint32_t kIconicState = 3;
constexpr uint32_t kMaxTextWords = 1024;
constexpr int kStateChangeWaitMs = 500;

xcb_atom_t intern(xcb_connection_t* c, const char* name)
{
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_get_property_cookie_t property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t atom, uint32_t words)
{
    return xcb_get_property(c, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, words);
}

std::vector<uint32_t> words(const xcb_get_property_reply_t* reply)
{
    if (!reply || reply->format != 32)
        return {};
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    return {values, values + xcb_get_property_value_length(reply) / 4};
}

QByteArray bytes(const xcb_get_property_reply_t* reply)
{
    if (!reply || reply->format != 8)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
}

// A text property up to its first NUL. STRING is Latin-1; UTF8_STRING and the rest are read
// as UTF-8 (the ASCII of COMPOUND_TEXT reads the same either way).
QString text(const xcb_get_property_reply_t* reply)
{
    QByteArray data = bytes(reply);
    if (const qsizetype end = data.indexOf('\0'); end >= 0)
        data.truncate(end);
    if (data.isEmpty())
        return {};
    return reply->type == XCB_ATOM_STRING ? QString::fromLatin1(data) : QString::fromUtf8(data);
}

// How far a window's visible frame reaches beyond its client area on each side: the window
// manager's decorations and the client's own border add to it, the shadow margins that a
// client-side decorated window draws inside its area take from it.
struct Edges {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

Edges edgesOf(const std::vector<uint32_t>& net, const std::vector<uint32_t>& gtk, int border)
{
    Edges e{border, border, border, border};
    // Both properties list left, right, top, bottom.
    if (net.size() >= 4) {
        e.left += int(net[0]);
        e.right += int(net[1]);
        e.top += int(net[2]);
        e.bottom += int(net[3]);
    }
    if (gtk.size() >= 4) {
        e.left -= int(gtk[0]);
        e.right -= int(gtk[1]);
        e.top -= int(gtk[2]);
        e.bottom -= int(gtk[3]);
    }
    return e;
}

// Where a window lies, in pixels of the X server.
struct Placement {
    QRect client;
    Edges edges;
    // The part of the left and top edges that is the manager's frame and the client's border:
    // what a move with north-west gravity measures from.
    int managerLeft = 0;
    int managerTop = 0;

    QRect frame() const
    {
        return {client.x() - edges.left, client.y() - edges.top, client.width() + edges.left + edges.right,
                client.height() + edges.top + edges.bottom};
    }
};

Placement placementOf(const xcb_get_geometry_reply_t& geometry, const xcb_translate_coordinates_reply_t& origin,
                      const std::vector<uint32_t>& net, const std::vector<uint32_t>& gtk)
{
    Placement p;
    p.client = QRect(origin.dst_x, origin.dst_y, geometry.width, geometry.height);
    p.edges = edgesOf(net, gtk, geometry.border_width);
    p.managerLeft = geometry.border_width + (net.size() >= 4 ? int(net[0]) : 0);
    p.managerTop = geometry.border_width + (net.size() >= 4 ? int(net[2]) : 0);
    return p;
}

QList<PixelScreen> pixelScreens()
{
    QList<PixelScreen> screens;
    // Only on X11 are Qt's screens the X server's; elsewhere pixels are taken as they come.
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const double ratio = screen->devicePixelRatio();
        const QRect g = screen->geometry();
        screens.append({QRect(g.topLeft(), QSize(qRound(g.width() * ratio), qRound(g.height() * ratio))), ratio});
    }
    return screens;
}

WindowType typeOf(const std::vector<uint32_t>& types, bool transient, const xcb_ewmh_connection_t& e)
{
    const std::pair<xcb_atom_t, WindowType> known[] = {
        {e._NET_WM_WINDOW_TYPE_NORMAL, WindowType::Normal},
        {e._NET_WM_WINDOW_TYPE_DIALOG, WindowType::Dialog},
        {e._NET_WM_WINDOW_TYPE_UTILITY, WindowType::Utility},
        {e._NET_WM_WINDOW_TYPE_TOOLBAR, WindowType::Toolbar},
        {e._NET_WM_WINDOW_TYPE_MENU, WindowType::Menu},
        {e._NET_WM_WINDOW_TYPE_DROPDOWN_MENU, WindowType::Menu},
        {e._NET_WM_WINDOW_TYPE_POPUP_MENU, WindowType::Menu},
        {e._NET_WM_WINDOW_TYPE_SPLASH, WindowType::Splash},
        {e._NET_WM_WINDOW_TYPE_DOCK, WindowType::Dock},
        {e._NET_WM_WINDOW_TYPE_DESKTOP, WindowType::Desktop},
        {e._NET_WM_WINDOW_TYPE_NOTIFICATION, WindowType::Notification},
    };
    // The list is in order of preference; the first type we know decides.
    for (const uint32_t atom : types)
        for (const auto& [a, type] : known)
            if (a == atom)
                return type;
    if (!types.empty())
        return WindowType::Other;
    return transient ? WindowType::Dialog : WindowType::Normal;
}
} // namespace

class X11WindowManager::Connection {
public:
    ~Connection()
    {
        if (ewmhReady)
            xcb_ewmh_connection_wipe(&ewmh);
        if (c)
            xcb_disconnect(c);
    }

    xcb_connection_t* c = nullptr;
    QByteArray display;
    int screen = 0;
    xcb_window_t root = XCB_WINDOW_NONE;
    // The library's calls take it by non-const pointer, also those that only read.
    mutable xcb_ewmh_connection_t ewmh{};
    bool ewmhReady = false;
    bool hasClientIds = false;
    xcb_atom_t wmChangeState = XCB_ATOM_NONE;
    xcb_atom_t opacity = XCB_ATOM_NONE;
    xcb_atom_t gtkFrameExtents = XCB_ATOM_NONE;
    xcb_atom_t gtkApplicationId = XCB_ATOM_NONE;
    xcb_atom_t kdeDesktopFile = XCB_ATOM_NONE;

    // Errors of requests without replies arrive as events; nobody reads them here.
    void dropEvents() const
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c))
            std::free(event);
    }

    bool exists(xcb_window_t window) const
    {
        return Reply<xcb_get_geometry_reply_t>(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr)) != nullptr;
    }

    bool managerRuns() const
    {
        const auto checkOf = [this](xcb_window_t window) {
            const PropertyReply reply(xcb_get_property_reply(
                c, xcb_get_property(c, 0, window, ewmh._NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 0, 1), nullptr));
            const std::vector<uint32_t> w = words(reply.get());
            return w.empty() ? xcb_window_t(XCB_WINDOW_NONE) : xcb_window_t(w[0]);
        };
        const xcb_window_t child = checkOf(root);
        // A window manager that died leaves a stale property; the live one repeats it on its
        // own check window.
        return child != XCB_WINDOW_NONE && checkOf(child) == child;
    }

    /// Managed windows, bottom of the stack first.
    QList<WindowId> stacking() const
    {
        QList<WindowId> ids;
        for (auto get : {&xcb_ewmh_get_client_list_stacking, &xcb_ewmh_get_client_list}) {
            xcb_ewmh_get_windows_reply_t list;
            if (!xcb_ewmh_get_windows_reply(&ewmh, get(&ewmh, screen), &list, nullptr))
                continue;
            for (uint32_t i = 0; i < list.windows_len; ++i)
                ids.append(list.windows[i]);
            xcb_ewmh_get_windows_reply_wipe(&list);
            if (!ids.isEmpty())
                break;
        }
        return ids;
    }

    std::optional<Placement> placement(xcb_window_t window) const
    {
        const auto geometryCookie = xcb_get_geometry(c, window);
        const auto originCookie = xcb_translate_coordinates(c, window, root, 0, 0);
        const auto netCookie = property(c, window, ewmh._NET_FRAME_EXTENTS, 4);
        const auto gtkCookie = property(c, window, gtkFrameExtents, 4);
        const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, nullptr));
        const Reply<xcb_translate_coordinates_reply_t> origin(
            xcb_translate_coordinates_reply(c, originCookie, nullptr));
        const PropertyReply net(xcb_get_property_reply(c, netCookie, nullptr));
        const PropertyReply gtk(xcb_get_property_reply(c, gtkCookie, nullptr));
        if (!geometry || !origin)
            return std::nullopt;
        return placementOf(*geometry, *origin, words(net.get()), words(gtk.get()));
    }

    /// The window's state atoms (_NET_WM_STATE).
    std::vector<uint32_t> states(xcb_window_t window) const
    {
        const PropertyReply reply(xcb_get_property_reply(c, property(c, window, ewmh._NET_WM_STATE, 64), nullptr));
        return words(reply.get());
    }

};

namespace {
// The replies that describe one window, asked for together so a whole list costs about one
// round trip.
struct Pending {
    WindowId id = 0;
    xcb_get_geometry_cookie_t geometry{};
    xcb_translate_coordinates_cookie_t origin{};
    xcb_get_window_attributes_cookie_t attributes{};
    xcb_get_property_cookie_t netFrame{};
    xcb_get_property_cookie_t gtkFrame{};
    xcb_get_property_cookie_t state{};
    xcb_get_property_cookie_t netName{};
    xcb_get_property_cookie_t name{};
    xcb_get_property_cookie_t wmClass{};
    xcb_get_property_cookie_t pid{};
    xcb_get_property_cookie_t desktop{};
    xcb_get_property_cookie_t type{};
    xcb_get_property_cookie_t transient{};
    xcb_get_property_cookie_t opacity{};
    xcb_get_property_cookie_t gtkAppId{};
    xcb_get_property_cookie_t kdeDesktopFile{};
    xcb_res_query_client_ids_cookie_t client{};
    bool askedClient = false;
};

} // namespace

X11WindowManager::X11WindowManager(const DesktopEntries* entries, qint64 ownPid)
    : m_entries(entries), m_ownPid(ownPid)
{
}

X11WindowManager::~X11WindowManager() = default;

X11WindowManager::Connection* X11WindowManager::connection() const
{
    const QByteArray display = qgetenv("DISPLAY");
    if (m_connection && m_connection->display == display && !xcb_connection_has_error(m_connection->c)) {
        m_connection->dropEvents();
        return m_connection.get();
    }
    m_connection.reset();
    if (display.isEmpty())
        return nullptr;
    auto connection = std::make_unique<Connection>();
    connection->display = display;
    connection->c = xcb_connect(nullptr, &connection->screen);
    if (xcb_connection_has_error(connection->c))
        return nullptr;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection->c));
    for (int i = 0; i < connection->screen && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return nullptr;
    connection->root = screens.data->root;
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(connection->c, &connection->ewmh);
    connection->ewmhReady = xcb_ewmh_init_atoms_replies(&connection->ewmh, cookies, nullptr) != 0;
    if (!connection->ewmhReady)
        return nullptr;
    connection->wmChangeState = intern(connection->c, "WM_CHANGE_STATE");
    connection->opacity = intern(connection->c, "_NET_WM_WINDOW_OPACITY");
    connection->gtkFrameExtents = intern(connection->c, "_GTK_FRAME_EXTENTS");
    connection->gtkApplicationId = intern(connection->c, "_GTK_APPLICATION_ID");
    connection->kdeDesktopFile = intern(connection->c, "_KDE_NET_WM_DESKTOP_FILE");
    // Windows of Xt and other old toolkits name no process; the server knows each local
    // client's process from version 1.2 of its resource extension.
    const xcb_query_extension_reply_t* res = xcb_get_extension_data(connection->c, &xcb_res_id);
    if (res && res->present) {
        const Reply<xcb_res_query_version_reply_t> version(
            xcb_res_query_version_reply(connection->c, xcb_res_query_version(connection->c, 1, 2), nullptr));
        connection->hasClientIds =
            version && (version->server_major > 1 || (version->server_major == 1 && version->server_minor >= 2));
    }
    m_connection = std::move(connection);
    return m_connection.get();
}

X11WindowManager::Connection* X11WindowManager::use() const
{
    Connection* x = connection();
    if (!x && !m_told) {
        m_told = true;
        Log::info(QStringLiteral("Cannot read or move other programs' windows because no X server answers"));
    } else if (x) {
        m_told = false;
    }
    return x;
}

bool X11WindowManager::isTrusted() const
{
    const Connection* x = connection();
    return x && x->managerRuns();
}

QList<ManagedWindow> X11WindowManager::windows() const
{
    const Connection* x = use();
    if (!x)
        return {};
    QList<WindowId> ids = x->stacking();
    std::reverse(ids.begin(), ids.end());
    return read(ids);
}

std::optional<ManagedWindow> X11WindowManager::window(WindowId id) const
{
    if (!use())
        return std::nullopt;
    const QList<ManagedWindow> found = read({id});
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QList<ManagedWindow> X11WindowManager::read(const QList<WindowId>& ids) const
{
    QList<ManagedWindow> out;
    const Connection* x = connection();
    if (!x || ids.isEmpty())
        return out;
    xcb_connection_t* c = x->c;
    const xcb_ewmh_connection_t& e = x->ewmh;
    std::vector<Pending> pending;
    pending.reserve(size_t(ids.size()));
    for (const WindowId id : ids) {
        Pending p;
        p.id = id;
        p.geometry = xcb_get_geometry(c, id);
        p.origin = xcb_translate_coordinates(c, id, x->root, 0, 0);
        p.attributes = xcb_get_window_attributes(c, id);
        p.netFrame = property(c, id, e._NET_FRAME_EXTENTS, 4);
        p.gtkFrame = property(c, id, x->gtkFrameExtents, 4);
        p.state = property(c, id, e._NET_WM_STATE, 64);
        p.netName = property(c, id, e._NET_WM_NAME, kMaxTextWords);
        p.name = property(c, id, XCB_ATOM_WM_NAME, kMaxTextWords);
        p.wmClass = property(c, id, XCB_ATOM_WM_CLASS, kMaxTextWords);
        p.pid = property(c, id, e._NET_WM_PID, 1);
        p.desktop = property(c, id, e._NET_WM_DESKTOP, 1);
        p.type = property(c, id, e._NET_WM_WINDOW_TYPE, 32);
        p.transient = property(c, id, XCB_ATOM_WM_TRANSIENT_FOR, 1);
        p.opacity = property(c, id, x->opacity, 1);
        p.gtkAppId = property(c, id, x->gtkApplicationId, kMaxTextWords);
        p.kdeDesktopFile = property(c, id, x->kdeDesktopFile, kMaxTextWords);
        if (x->hasClientIds) {
            const xcb_res_client_id_spec_t spec{id, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
            p.client = xcb_res_query_client_ids(c, 1, &spec);
            p.askedClient = true;
        }
        pending.push_back(p);
    }
    const QList<PixelScreen> screens = pixelScreens();
    for (const Pending& p : pending) {
        // Every reply is collected, also for a window that has gone, so none is left behind.
        const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, p.geometry, nullptr));
        const Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(c, p.origin, nullptr));
        const Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, p.attributes, nullptr));
        const PropertyReply netFrame(xcb_get_property_reply(c, p.netFrame, nullptr));
        const PropertyReply gtkFrame(xcb_get_property_reply(c, p.gtkFrame, nullptr));
        const PropertyReply state(xcb_get_property_reply(c, p.state, nullptr));
        const PropertyReply netName(xcb_get_property_reply(c, p.netName, nullptr));
        const PropertyReply name(xcb_get_property_reply(c, p.name, nullptr));
        const PropertyReply wmClass(xcb_get_property_reply(c, p.wmClass, nullptr));
        const PropertyReply pid(xcb_get_property_reply(c, p.pid, nullptr));
        const PropertyReply desktop(xcb_get_property_reply(c, p.desktop, nullptr));
        const PropertyReply type(xcb_get_property_reply(c, p.type, nullptr));
        const PropertyReply transient(xcb_get_property_reply(c, p.transient, nullptr));
        const PropertyReply opacity(xcb_get_property_reply(c, p.opacity, nullptr));
        const PropertyReply gtkAppId(xcb_get_property_reply(c, p.gtkAppId, nullptr));
        const PropertyReply kdeDesktopFile(xcb_get_property_reply(c, p.kdeDesktopFile, nullptr));
        const Reply<xcb_res_query_client_ids_reply_t> client(
            p.askedClient ? xcb_res_query_client_ids_reply(c, p.client, nullptr) : nullptr);
        if (!geometry || !origin || !attributes)
            continue;

        ManagedWindow w;
        w.id = p.id;
        w.frame = ScreenSpace::toLogical(
            placementOf(*geometry, *origin, words(netFrame.get()), words(gtkFrame.get())).frame(), screens);
        w.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;

        for (const uint32_t atom : words(state.get())) {
            if (atom == e._NET_WM_STATE_HIDDEN)
                w.minimized = true;
            else if (atom == e._NET_WM_STATE_MAXIMIZED_VERT || atom == e._NET_WM_STATE_MAXIMIZED_HORZ)
                w.maximized = true;
            else if (atom == e._NET_WM_STATE_FULLSCREEN)
                w.fullscreen = true;
        }
        w.title = text(netName.get());
        if (w.title.isEmpty())
            w.title = text(name.get());
        // WM_CLASS holds two NUL-terminated strings: the instance name, then the class.
        const QList<QByteArray> classParts = bytes(wmClass.get()).split('\0');
        w.instanceName = classParts.size() > 0 ? QString::fromLatin1(classParts[0]) : QString();
        w.className = classParts.size() > 1 ? QString::fromLatin1(classParts[1]) : QString();

        if (const std::vector<uint32_t> v = words(pid.get()); !v.empty() && v[0] > 0)
            w.pid = v[0];
        else if (client) {
            for (auto it = xcb_res_query_client_ids_ids_iterator(client.get()); it.rem;
                 xcb_res_client_id_value_next(&it)) {
                if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID)
                    && xcb_res_client_id_value_value_length(it.data) > 0) {
                    w.pid = *xcb_res_client_id_value_value(it.data);
                    break;
                }
            }
        }
        w.ours = w.pid == m_ownPid;
        if (const std::vector<uint32_t> v = words(desktop.get()); !v.empty())
            w.desktop = v[0];
        w.type = typeOf(words(type.get()), !words(transient.get()).empty(), e);
        if (const std::vector<uint32_t> v = words(opacity.get()); !v.empty())
            w.opacity = double(v[0]) / double(0xFFFFFFFFu);

        // Exact ids first (GTK and KDE programs name theirs), then the usual spellings of
        // the class and instance.
        QString kdeId = text(kdeDesktopFile.get());
        if (!kdeId.isEmpty())
            kdeId = QFileInfo(kdeId).completeBaseName();
        w.desktopId = desktopIdFor({text(gtkAppId.get()), kdeId, w.className, w.className.toLower(),
                                    w.instanceName, w.instanceName.toLower()});
        out.append(w);
    }
    return out;
}

QString X11WindowManager::desktopIdFor(const QStringList& candidates) const
{
    if (!m_entries)
        return {};
    if (m_entriesGeneration != DesktopEntries::generation()) {
        m_entriesGeneration = DesktopEntries::generation();
        m_desktopIds.clear();
    }
    const QString key = candidates.join(QLatin1Char('\n'));
    if (const auto it = m_desktopIds.constFind(key); it != m_desktopIds.constEnd())
        return *it;
    QString found;
    for (const QString& id : candidates) {
        if (!id.isEmpty() && m_entries->find(id)) {
            found = id;
            break;
        }
    }
    m_desktopIds.insert(key, found);
    return found;
}

std::optional<ManagedWindow> X11WindowManager::windowAt(QPoint global) const
{
    const Connection* x = use();
    if (!x)
        return std::nullopt;
    xcb_connection_t* c = x->c;
    const QPoint p = ScreenSpace::toPixels(global, pixelScreens());
    // The server's own answer to "which top-level window is here" honours input shapes, so
    // windows that let clicks through do not hide what lies below them.
    const Reply<xcb_translate_coordinates_reply_t> hit(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, x->root, x->root, int16_t(p.x()), int16_t(p.y())), nullptr));
    if (!hit || hit->child == XCB_WINDOW_NONE)
        return std::nullopt;

    // The hit is a client itself or the window manager's frame around one: follow each
    // client up to its top-level ancestor, a level at a time for all of them together.
    QList<WindowId> clients = x->stacking();
    std::reverse(clients.begin(), clients.end());
    QHash<WindowId, xcb_window_t> walk; // client -> the ancestor reached so far
    for (const WindowId id : clients)
        walk.insert(id, id);
    std::optional<WindowId> found;
    for (int depth = 0; depth < 8 && !walk.isEmpty() && !found; ++depth) {
        for (const WindowId id : clients) {
            if (walk.value(id, XCB_WINDOW_NONE) == hit->child) {
                found = id;
                break;
            }
        }
        if (found)
            break;
        QHash<WindowId, xcb_query_tree_cookie_t> cookies;
        for (auto it = walk.cbegin(); it != walk.cend(); ++it)
            cookies.insert(it.key(), xcb_query_tree(c, it.value()));
        QHash<WindowId, xcb_window_t> next;
        for (auto it = cookies.cbegin(); it != cookies.cend(); ++it) {
            const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, it.value(), nullptr));
            if (tree && tree->parent != x->root && tree->parent != XCB_WINDOW_NONE)
                next.insert(it.key(), tree->parent);
        }
        walk = std::move(next);
    }
    if (!found)
        return std::nullopt;
    const std::optional<ManagedWindow> w = window(*found);
    if (!w || w->ours || w->type == WindowType::Dock || w->type == WindowType::Desktop)
        return std::nullopt;
    return w;
}

std::optional<QRect> X11WindowManager::frame(WindowId id) const
{
    const Connection* x = use();
    const std::optional<Placement> placement = x ? x->placement(id) : std::nullopt;
    if (!placement)
        return std::nullopt;
    return ScreenSpace::toLogical(placement->frame(), pixelScreens());
}

std::optional<QRect> X11WindowManager::workArea() const
{
    const Connection* x = use();
    if (!x)
        return std::nullopt;
    xcb_ewmh_connection_t* ewmh = &x->ewmh;
    const auto desktopCookie = xcb_ewmh_get_current_desktop(ewmh, x->screen);
    const auto areaCookie = xcb_ewmh_get_workarea(ewmh, x->screen);
    uint32_t desktop = 0;
    if (!xcb_ewmh_get_current_desktop_reply(ewmh, desktopCookie, &desktop, nullptr))
        desktop = 0;
    xcb_ewmh_get_workarea_reply_t areas;
    if (!xcb_ewmh_get_workarea_reply(ewmh, areaCookie, &areas, nullptr))
        return std::nullopt;
    std::optional<QRect> area;
    if (areas.workarea_len > 0) {
        const xcb_ewmh_geometry_t& g = areas.workarea[desktop < areas.workarea_len ? desktop : 0];
        area = ScreenSpace::toLogical(QRect(int(g.x), int(g.y), int(g.width), int(g.height)), pixelScreens());
    }
    xcb_ewmh_get_workarea_reply_wipe(&areas);
    return area;
}

bool X11WindowManager::setFrame(WindowId id, const QRect& wanted)
{
    Connection* x = use();
    if (!x || !x->managerRuns() || wanted.isEmpty())
        return false;
    std::optional<Placement> placement = x->placement(id);
    if (!placement)
        return false;

    // A maximised or full-screen window keeps its size whatever is asked of it.
    const auto inState = [x](const std::vector<uint32_t>& states) {
        return std::any_of(states.begin(), states.end(), [x](uint32_t atom) {
            return atom == x->ewmh._NET_WM_STATE_MAXIMIZED_VERT || atom == x->ewmh._NET_WM_STATE_MAXIMIZED_HORZ
                   || atom == x->ewmh._NET_WM_STATE_FULLSCREEN;
        });
    };
    if (inState(x->states(id))) {
        xcb_ewmh_request_change_wm_state(&x->ewmh, x->screen, id, XCB_EWMH_WM_STATE_REMOVE,
                                         x->ewmh._NET_WM_STATE_MAXIMIZED_VERT, x->ewmh._NET_WM_STATE_MAXIMIZED_HORZ,
                                         XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
        xcb_ewmh_request_change_wm_state(&x->ewmh, x->screen, id, XCB_EWMH_WM_STATE_REMOVE,
                                         x->ewmh._NET_WM_STATE_FULLSCREEN, XCB_ATOM_NONE,
                                         XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
        xcb_flush(x->c);
        // The decorations change with the state (a maximised window loses its side borders),
        // and the size asked for below depends on them: wait briefly until the manager has
        // let the window out and given it a size other than its maximised one (it redraws
        // the decorations before that), then measure again. The window may still have been
        // on its way into the state when asked, so the size to leave is the last one seen
        // while the state held.
        QSize held = placement->client.size();
        const QDeadlineTimer deadline(kStateChangeWaitMs);
        while (!deadline.hasExpired()) {
            // The manager changes the state before the size: read the size first, so a new
            // size is never taken for one inside the state.
            placement = x->placement(id);
            if (!placement)
                return false;
                    if (inState(x->states(id)))
                held = placement->client.size();
            else if (placement->client.size() != held)
                break;
            QThread::msleep(5);
        }
    }

    // With north-west gravity the position is where the manager's frame goes, and the size
    // is the client's: take the decorations off, and put the client's shadow margins on.
    const QRect frame = ScreenSpace::toPixels(wanted, pixelScreens());
    const Edges& e = placement->edges;
    const int32_t px = frame.x() + e.left - placement->managerLeft;
    const int32_t py = frame.y() + e.top - placement->managerTop;
    const int width = std::max(1, frame.width() - e.left - e.right);
    const int height = std::max(1, frame.height() - e.top - e.bottom);
    const auto flags = static_cast<xcb_ewmh_moveresize_window_opt_flags_t>(
        XCB_EWMH_MOVERESIZE_WINDOW_X | XCB_EWMH_MOVERESIZE_WINDOW_Y | XCB_EWMH_MOVERESIZE_WINDOW_WIDTH
        | XCB_EWMH_MOVERESIZE_WINDOW_HEIGHT);
    xcb_ewmh_request_moveresize_window(&x->ewmh, x->screen, id, XCB_GRAVITY_NORTH_WEST,
                                       XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, flags, uint32_t(px), uint32_t(py),
                                       uint32_t(width), uint32_t(height));
    xcb_flush(x->c);
    return true;
}

bool X11WindowManager::activate(WindowId id)
{
    Connection* x = use();
    if (!x || !x->managerRuns() || !x->exists(id))
        return false;
    // As a pager would ask, so that focus-stealing prevention lets it through.
    xcb_ewmh_request_change_active_window(&x->ewmh, x->screen, id, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                          XCB_CURRENT_TIME, XCB_WINDOW_NONE);
    xcb_flush(x->c);
    return true;
}

bool X11WindowManager::minimize(WindowId id)
{
    Connection* x = use();
    if (!x || !x->managerRuns() || !x->exists(id))
        return false;
    Xcb::sendToRoot(x->c, x->root, id, x->wmChangeState, {kIconicState});
    xcb_flush(x->c);
    return true;
}

} // namespace Platform
