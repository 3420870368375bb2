/*
 * Identifies the current drag by the X11 window that owns the drag-and-drop selection: the value
 * is a window id, not a counter. It is 0 without a connection, an atom, a reply or an owner.
 */
#include "Platform/DragPasteboard.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace Platform {

quint64 DragPasteboard::changeCount()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return 0;
    static xcb_atom_t selection = [c] {
        static const char kName[] = "XdndSelection";
        // The length leaves out the terminating null: 14 - 1 = 13.
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kName - 1, kName), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }();
    if (selection == XCB_ATOM_NONE)
        return 0;
    xcb_get_selection_owner_reply_t* r =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const quint64 owner = r ? r->owner : 0;
    std::free(r);
    return owner;
}

} // namespace Platform
