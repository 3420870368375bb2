/*
 * Lists an X server's managed windows with their titles, class strings, process ids and which one
 * is active, by asking the window manager's EWMH properties. A call to windows() takes the mutex,
 * makes sure a connection is up, fetches the window ids, sends the property requests for all of
 * them, then reads the replies in the same order. The connection is kept between calls and
 * replaced once it reports an error. Failure to connect gives an empty list, and the next call
 * tries again.
 */
#include "Platform/X11WindowTitles.h"

#include "Platform/Log.h"
#include "Platform/Xcb.h"

#include <xcb/res.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdlib>
#include <vector>

namespace Platform {

namespace {
using Xcb::Reply;

// Property lengths are requested in 4-byte units, so this allows 4096 bytes; anything longer is
// cut off there.
constexpr uint32_t kMaxTitleWords = 1024;

// The bytes of a property reply; empty when the window has no such property.
QByteArray bytes(const xcb_get_property_reply_t* reply)
{
    // Format 8 means byte data. A property stored as 16- or 32-bit items is treated as absent
    // rather than read as text.
    if (!reply || reply->format != 8)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
}

// Decodes up to the first NUL, or the whole array if there is none.
QString firstString(const QByteArray& data, bool utf8)
{
    const qsizetype end = data.indexOf('\0');
    const QByteArray text = end < 0 ? data : data.left(end);
    return utf8 ? QString::fromUtf8(text) : QString::fromLatin1(text);
}
} // namespace

struct X11WindowTitles::Connection {
    xcb_connection_t* c = nullptr;
    int screen = 0;
    xcb_ewmh_connection_t ewmh{};
    bool ewmhReady = false;
    bool hasClientIds = false;

    // Also cleans up half-built connections: ewmhReady stays false until the atoms have loaded,
    // and xcb_connect returns a non-null object even on failure, which still has to be
    // disconnected.
    ~Connection()
    {
        if (ewmhReady)
            xcb_ewmh_connection_wipe(&ewmh);
        if (c)
            xcb_disconnect(c);
    }
};

X11WindowTitles::X11WindowTitles() = default;
X11WindowTitles::~X11WindowTitles() = default;

// Call with m_mutex held, since it replaces m_connection and changes m_told without locking.
// m_connection is set only after every step has succeeded, so a failed attempt leaves it null.
bool X11WindowTitles::connectToServer() const
{
    if (m_connection && !xcb_connection_has_error(m_connection->c))
        return true;
    m_connection.reset();
    auto connection = std::make_unique<Connection>();
    connection->c = xcb_connect(nullptr, &connection->screen);
    if (xcb_connection_has_error(connection->c)) {
        // Logged once per outage: m_told is cleared again only by a successful connection.
        if (!m_told) {
            m_told = true;
            Log::info(QStringLiteral("Cannot read other programs' window titles because no X server answers"));
        }
        return false;
    }
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(connection->c, &connection->ewmh);
    connection->ewmhReady = xcb_ewmh_init_atoms_replies(&connection->ewmh, cookies, nullptr) != 0;
    if (!connection->ewmhReady)
        return false;
    // Windows of Xt and other old toolkits name no process; the server knows each
    // client's process from version 1.2 of its resource extension.
    const xcb_query_extension_reply_t* res = xcb_get_extension_data(connection->c, &xcb_res_id);
    if (res && res->present) {
        Reply<xcb_res_query_version_reply_t> version(
            xcb_res_query_version_reply(connection->c, xcb_res_query_version(connection->c, 1, 2), nullptr));
        // Versions 1.2 and 2.0 pass, 1.1 does not.
        connection->hasClientIds =
            version && (version->server_major > 1 || (version->server_major == 1 && version->server_minor >= 2));
    }
    m_told = false;
    m_connection = std::move(connection);
    return true;
}

QList<TopWindow> X11WindowTitles::windows() const
{
    QMutexLocker lock(&m_mutex);
    if (!connectToServer())
        return {};
    xcb_connection_t* c = m_connection->c;
    xcb_ewmh_connection_t* ewmh = &m_connection->ewmh;
    const int screen = m_connection->screen;

    std::vector<xcb_window_t> ids;
    xcb_ewmh_get_windows_reply_t list;
    // The older client list is asked for only if this request fails, not if it returns an empty
    // list. That list is not in stacking order, so it is not reversed.
    if (xcb_ewmh_get_client_list_stacking_reply(ewmh, xcb_ewmh_get_client_list_stacking(ewmh, screen), &list,
                                                nullptr)) {
        // Bottom to top; the caller wants the topmost first.
        for (uint32_t i = list.windows_len; i > 0; --i)
            ids.push_back(list.windows[i - 1]);
        xcb_ewmh_get_windows_reply_wipe(&list);
    } else if (xcb_ewmh_get_client_list_reply(ewmh, xcb_ewmh_get_client_list(ewmh, screen), &list, nullptr)) {
        for (uint32_t i = 0; i < list.windows_len; ++i)
            ids.push_back(list.windows[i]);
        xcb_ewmh_get_windows_reply_wipe(&list);
    }
    xcb_window_t active = XCB_WINDOW_NONE;
    // No window has the id XCB_WINDOW_NONE, so after a failure none is marked active.
    if (!xcb_ewmh_get_active_window_reply(ewmh, xcb_ewmh_get_active_window(ewmh, screen), &active, nullptr))
        active = XCB_WINDOW_NONE;

    // Every request goes out before the first reply is read: one round trip in all.
    struct Pending {
        xcb_get_property_cookie_t netName, name, pid, wmClass;
        xcb_res_query_client_ids_cookie_t clientIds{};
    };
    std::vector<Pending> pending;
    pending.reserve(ids.size());
    for (xcb_window_t id : ids) {
        Pending p;
        p.netName = xcb_ewmh_get_wm_name(ewmh, id);
        p.name = xcb_get_property(c, 0, id, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxTitleWords);
        p.pid = xcb_ewmh_get_wm_pid(ewmh, id);
        p.wmClass = xcb_get_property(c, 0, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, kMaxTitleWords);
        if (m_connection->hasClientIds) {
            xcb_res_client_id_spec_t spec{id, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
            p.clientIds = xcb_res_query_client_ids(c, 1, &spec);
        }
        pending.push_back(p);
    }

    QList<TopWindow> windows;
    // A window that closed after the list was read still gets an entry; its failed replies just
    // leave fields unset.
    for (size_t i = 0; i < ids.size(); ++i) {
        const Pending& p = pending[i];
        TopWindow window;
        window.id = ids[i];
        window.active = ids[i] == active;

        xcb_ewmh_get_utf8_strings_reply_t netName;
        if (xcb_ewmh_get_wm_name_reply(ewmh, p.netName, &netName, nullptr)) {
            window.title = QString::fromUtf8(netName.strings, netName.strings_len);
            xcb_ewmh_get_utf8_strings_reply_wipe(&netName);
        }
        // The reply is fetched even if the title is already known, because an uncollected reply
        // would stay queued in the connection.
        Reply<xcb_get_property_reply_t> name(xcb_get_property_reply(c, p.name, nullptr));
        if (window.title.isEmpty() && name)
            window.title = firstString(bytes(name.get()), name->type == ewmh->UTF8_STRING);

        uint32_t pid = 0;
        if (xcb_ewmh_get_wm_pid_reply(ewmh, p.pid, &pid, nullptr))
            window.pid = pid;
        if (m_connection->hasClientIds) {
            Reply<xcb_res_query_client_ids_reply_t> clientIds(xcb_res_query_client_ids_reply(c, p.clientIds, nullptr));
            // The server's answer only fills in a pid that the window itself did not supply.
            if (clientIds && window.pid == 0) {
                for (auto it = xcb_res_query_client_ids_ids_iterator(clientIds.get()); it.rem;
                     xcb_res_client_id_value_next(&it)) {
                    if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && it.data->length >= 4) {
                        window.pid = *xcb_res_client_id_value_value(it.data);
                        break;
                    }
                }
            }
        }

        Reply<xcb_get_property_reply_t> wmClass(xcb_get_property_reply(c, p.wmClass, nullptr));
        const QByteArray classes = bytes(wmClass.get());
        const qsizetype split = classes.indexOf('\0');
        // For "xterm\0XTerm\0" split is 5: the instance is "xterm", and the rest, "XTerm\0", loses
        // its final NUL in firstString. Without a NUL both names stay empty.
        if (split >= 0) {
            window.instance = QString::fromLatin1(classes.left(split));
            window.className = firstString(classes.mid(split + 1), false);
        }
        windows.append(window);
    }
    return windows;
}

} // namespace Platform
