/*
 * Follows the Caps Lock indicator over a private X connection. The first isOn() opens it, reads
 * the starting state and subscribes to changes; after that a socket notifier runs readEvents(),
 * which keeps m_on current and emits changed() when the value ends up different. If opening fails
 * or the connection breaks, isOn() answers false from then on and no new attempt is made.
 */
#include "Platform/XkbCapsLock.h"

#include "Platform/Log.h"
#include "Platform/Xcb.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <xcb/xcb.h>
// xkb.h names a member "explicit", which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>
#include <cstring>
#include <memory>

namespace Platform {

namespace {
using Xcb::Reply;

constexpr char kIndicator[] = "Caps Lock";
} // namespace

XkbCapsLock::XkbCapsLock(QObject* parent) : CapsLock(parent)
{
}

XkbCapsLock::~XkbCapsLock()
{
    close();
}

bool XkbCapsLock::isOn()
{
    // Marked before open() runs, so a failure is logged once and not repeated on each call.
    if (!m_tried) {
        m_tried = true;
        open();
    }
    return m_on;
}

bool XkbCapsLock::open()
{
    auto unavailable = [](const QString& why) {
        Log::info(QStringLiteral("Cannot read Caps Lock because %1").arg(why));
        return false;
    };
    QString why;
    xcb_connection_t* c = Xcb::connectOwn(&why);
    if (!c)
        return unavailable(why);
    // The connection caches this data and owns it, so it must not be freed.
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_xkb_id);
    Reply<xcb_xkb_use_extension_reply_t> use(
        ext && ext->present ? xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, 1, 0), nullptr) : nullptr);
    if (!use || !use->supported) {
        xcb_disconnect(c);
        return unavailable(QStringLiteral("the X server lacks the keyboard extension"));
    }
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(kIndicator), kIndicator), nullptr));
    Reply<xcb_xkb_get_named_indicator_reply_t> indicator(
        atom ? xcb_xkb_get_named_indicator_reply(c,
                                                 xcb_xkb_get_named_indicator(c, XCB_XKB_ID_USE_CORE_KBD,
                                                                             XCB_XKB_LED_CLASS_DFLT_XI_CLASS,
                                                                             XCB_XKB_ID_DFLT_XI_ID, atom->atom),
                                                 nullptr)
             : nullptr);
    // The mask has 32 bits, and shifting 1u by 32 or more is undefined.
    if (!indicator || !indicator->found || indicator->ndx >= 32) {
        xcb_disconnect(c);
        return unavailable(QStringLiteral("the keyboard has no Caps Lock indicator"));
    }
    m_connection = c;
    m_xkbEvent = ext->first_event;
    // Index 3, for example, gives mask 8, which readEvents() tests against the state word.
    m_indicatorBit = 1u << indicator->ndx;
    m_on = indicator->on;
    xcb_xkb_select_events(c, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_EVENT_TYPE_INDICATOR_STATE_NOTIFY, 0,
                          XCB_XKB_EVENT_TYPE_INDICATOR_STATE_NOTIFY, 0, 0, nullptr);
    // No reply is awaited here, so without the flush the subscription could stay in the output
    // buffer.
    xcb_flush(c);
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &XkbCapsLock::readEvents);
    return true;
}

void XkbCapsLock::close()
{
    // The notifier watches the connection's descriptor, so it goes before the disconnect closes
    // that.
    delete m_notifier;
    m_notifier = nullptr;
    if (m_connection)
        xcb_disconnect(m_connection);
    m_connection = nullptr;
}

void XkbCapsLock::readEvents()
{
    if (!m_connection)
        return;
    // One call may drain several events; comparing with the value from before the loop gives at
    // most one changed(), and none for a quick on and off.
    const bool was = m_on;
    while (xcb_generic_event_t* raw = xcb_poll_for_event(m_connection)) {
        Reply<xcb_generic_event_t> event(raw);
        // The top bit only marks events sent by another client, so it is masked off before
        // comparing.
        if ((event->response_type & 0x7f) != m_xkbEvent)
            continue;
        // Every XKB event shares one event code; the second byte says which it is.
        const auto* notify = reinterpret_cast<const xcb_xkb_indicator_state_notify_event_t*>(event.get());
        if (notify->xkbType == XCB_XKB_INDICATOR_STATE_NOTIFY)
            m_on = (notify->state & m_indicatorBit) != 0;
    }
    // The poll returns null both for an empty queue and for a broken connection; only this check
    // tells them apart.
    if (xcb_connection_has_error(m_connection)) {
        Log::info(QStringLiteral("Cannot read Caps Lock any longer because the X server connection broke"));
        close();
        m_on = false;
    }
    if (m_on != was)
        emit changed();
}

} // namespace Platform
