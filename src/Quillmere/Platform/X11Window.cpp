/*
 * Sets and reads window hints, input shape and focus over the connection that Qt itself uses. Each
 * public call fetches that connection first and gives an empty result without it. Overlay hints
 * travel two ways: prepareOverlay() writes the properties directly, for the window manager to read
 * when the window is mapped, while requestOverlay() sends messages, since the manager looks after
 * the state from then on. Calls that change something end with a flush, because xcb otherwise
 * holds requests in its buffer.
 */
#include "Platform/X11Window.h"

#include "App/Log.h"
#include "Platform/Xcb.h"

#include <QGuiApplication>
#include <QHash>

#include <xcb/shape.h>
#include <xcb/xcb.h>


namespace Platform {

namespace {
constexpr quint32 kAllDesktops = 0xFFFFFFFF;
constexpr quint32 kNetWmStateAdd = 1;
constexpr quint32 kSourceApplication = 1;
constexpr quint32 kSourcePager = 2;

using Xcb::Reply;

xcb_connection_t* connection()
{
    // The native interface is null on a platform other than X11. The connection belongs to Qt and
    // must not be closed here.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) {
        static bool told = false;
        if (!told) {
            told = true;
            Log::info(QStringLiteral("Cannot keep notch windows on every desktop, let clicks through them or hand "
                                     "the keyboard back because the display is not X11"));
        }
    }
    return c;
}

xcb_window_t rootOf(xcb_connection_t* c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    // The cache spares a round trip for each repeated name. It has no lock, so callers must stay
    // on one thread.
    static QHash<QByteArray, xcb_atom_t> cache;
    const QByteArray key(name);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    // The 0 means that the server creates an atom it does not know yet, rather than answering with
    // none.
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(key.size()), name), nullptr));
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    cache.insert(key, a);
    return a;
}

constexpr const char* kOverlayStates[] = {
    "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"};

void sendToRoot(xcb_connection_t* c, xcb_window_t window, xcb_atom_t type, std::initializer_list<quint32> data)
{
    Xcb::sendToRoot(c, rootOf(c), window, type, data);
}
} // namespace

bool X11Window::available()
{
    return connection() != nullptr;
}

void X11Window::prepareOverlay(WId window)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return;
    const auto win = static_cast<xcb_window_t>(window);
    const xcb_atom_t stateAtom = atom(c, "_NET_WM_STATE");
    // Keep what is already there (the toolkit adds "above" for stay-on-top windows).
    QList<xcb_atom_t> states;
    // The length is counted in 32-bit units, so at most 64 atoms are read.
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, win, stateAtom, XCB_ATOM_ATOM, 0, 64), nullptr));
    // An absent property has format 0 and leaves the list empty. The value length is in bytes: 12
    // bytes hold 3 atoms.
    if (reply && reply->format == 32) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        for (int i = 0; i < xcb_get_property_value_length(reply.get()) / 4; ++i)
            states.append(values[i]);
    }
    // Atoms already listed are skipped, so calling this again adds no duplicates.
    for (const char* name : kOverlayStates) {
        const xcb_atom_t a = atom(c, name);
        if (!states.contains(a))
            states.append(a);
    }
    // Replace mode overwrites the whole property, which is why the existing states had to be
    // merged in first.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, stateAtom, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(states.size()), states.constData());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1,
                        &kAllDesktops);
    xcb_flush(c);
}

void X11Window::requestOverlay(WId window)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return;
    const auto win = static_cast<xcb_window_t>(window);
    const xcb_atom_t stateAtom = atom(c, "_NET_WM_STATE");
    // One state message has room for two atoms, so the third state needs a message of its own,
    // with 0 in the second slot.
    sendToRoot(c, win, stateAtom,
               {kNetWmStateAdd, atom(c, "_NET_WM_STATE_STICKY"), atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                kSourceApplication, 0});
    sendToRoot(c, win, stateAtom, {kNetWmStateAdd, atom(c, "_NET_WM_STATE_SKIP_PAGER"), 0, kSourceApplication, 0});
    sendToRoot(c, win, atom(c, "_NET_WM_DESKTOP"), {kAllDesktops, kSourceApplication, 0, 0, 0});
    xcb_flush(c);
}

void X11Window::setClickThrough(WId window, bool passThrough)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return;
    // A reparenting window manager puts the window inside a frame of its own, which would
    // still catch the clicks: the frame gets the same input region.
    const xcb_window_t root = rootOf(c);
    // Climbs from the window through its parents and stops before the root, whose input shape must
    // stay as it is. For a window inside one frame this handles the window, then the frame. A
    // failed query yields no parent and ends the walk.
    for (auto win = static_cast<xcb_window_t>(window); win && win != root;) {
        // Setting zero rectangles makes the input region empty, while a mask of none removes the
        // shape, so the region falls back to the whole window.
        if (passThrough)
            xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, win, 0, 0, 0,
                                 nullptr);
        else
            xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, win, 0, 0, XCB_NONE);
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, win), nullptr));
        win = tree ? tree->parent : XCB_NONE;
    }
    xcb_flush(c);
}

void X11Window::activate(WId window)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return;
    // After the source come the timestamp and the requester's own active window, 0 here for none.
    sendToRoot(c, static_cast<xcb_window_t>(window), atom(c, "_NET_ACTIVE_WINDOW"),
               {kSourcePager, XCB_CURRENT_TIME, 0, 0, 0});
    xcb_flush(c);
}

void X11Window::dropFocus()
{
    xcb_connection_t* c = connection();
    if (!c)
        return;
    // Pointer root is a focus mode, not a window: keys follow the pointer from window to window
    // until the focus is set again.
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
    xcb_flush(c);
}

WId X11Window::activeWindow()
{
    xcb_connection_t* c = connection();
    if (!c)
        return 0;
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, rootOf(c), atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1), nullptr));
    // Both checks must precede the read below: without the property there is no value to point at.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return 0;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

QByteArrayList X11Window::netWmState(WId window)
{
    QByteArrayList names;
    xcb_connection_t* c = connection();
    if (!c || !window)
        return names;
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, static_cast<xcb_window_t>(window), atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64),
        nullptr));
    if (!reply || reply->format != 32)
        return names;
    const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // Each name costs a round trip, since its reply is awaited before the next request goes out.
    for (int i = 0; i < xcb_get_property_value_length(reply.get()) / 4; ++i) {
        Reply<xcb_get_atom_name_reply_t> name(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, values[i]), nullptr));
        // The name is not null-terminated, so its length has to be passed along.
        if (name)
            names.append(QByteArray(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get())));
    }
    return names;
}

std::optional<quint32> X11Window::desktop(WId window)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return std::nullopt;
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c,
        xcb_get_property(c, 0, static_cast<xcb_window_t>(window), atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 0, 1),
        nullptr));
    // Desktop 0 is a real desktop, so a missing value is reported as none instead of 0.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return *static_cast<const quint32*>(xcb_get_property_value(reply.get()));
}

QList<QRect> X11Window::inputShape(WId window)
{
    QList<QRect> rects;
    xcb_connection_t* c = connection();
    if (!c || !window)
        return rects;
    Reply<xcb_shape_get_rectangles_reply_t> reply(xcb_shape_get_rectangles_reply(
        c, xcb_shape_get_rectangles(c, static_cast<xcb_window_t>(window), XCB_SHAPE_SK_INPUT), nullptr));
    // An empty list can therefore mean a failed request as well as a window that lets all clicks
    // through.
    if (!reply)
        return rects;
    const xcb_rectangle_t* r = xcb_shape_get_rectangles_rectangles(reply.get());
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply.get()); ++i)
        rects.append(QRect(r[i].x, r[i].y, r[i].width, r[i].height));
    return rects;
}

} // namespace Platform
