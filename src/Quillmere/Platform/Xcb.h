#pragma once

#include <QGuiApplication>
#include <QString>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>

namespace Platform::Xcb {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
/// A reply or event of the X server, freed when it goes out of scope.
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

/// A connection of our own to the session's X server, or nullptr with `*why` saying what
/// is missing, worded to follow "because".
inline xcb_connection_t* connectOwn(QString* why)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        *why = QStringLiteral("the display is not X11");
        return nullptr;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        *why = QStringLiteral("no X server answers");
        return nullptr;
    }
    return c;
}

/// A client message about `window` to the root window: how EWMH asks the window manager
/// for something (activate, change the state, move, minimise).
inline void sendToRoot(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                       std::initializer_list<uint32_t> data)
{
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = window;
    ev.type = type;
    int i = 0;
    for (const uint32_t v : data)
        if (i < 5)
            ev.data.data32[i++] = v;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
}

} // namespace Platform::Xcb
