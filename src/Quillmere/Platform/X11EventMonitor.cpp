/*
 * Turns XInput2 raw events into the monitor's signals. start() opens a connection, selects the
 * events and loads the keycode tables; after that the socket notifier calls readEvents(), which
 * drains the queue, emits the pointer signals itself and hands keys to keyEvent(). The tables from
 * readKeyboardMap() decide what a key emits, and the set of held modifiers supplies the flags.
 * stop() undoes start(), and also runs on destruction and when the connection breaks.
 */
#include "Platform/X11EventMonitor.h"

#include "NotchCore/SearchHotkey.h"
#include "Platform/Log.h"
#include "Platform/Xcb.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>
#include <memory>

namespace Platform {

namespace {
constexpr quint32 kLeftButton = 1;
// X reports a wheel step as a press of one of these buttons, so scrolling arrives among the button
// presses.
constexpr quint32 kWheelUp = 4, kWheelDown = 5, kWheelLeft = 6, kWheelRight = 7;

using Xcb::Reply;

// The XF86 keysyms of the level keys.
constexpr struct {
    quint32 keysym;
    EventMonitor::LevelKey key;
} kLevelKeysyms[] = {
    {0x1008FF13, EventMonitor::LevelKey::volumeUp}, // XF86AudioRaiseVolume
    {0x1008FF11, EventMonitor::LevelKey::volumeDown}, // XF86AudioLowerVolume
    {0x1008FF12, EventMonitor::LevelKey::mute}, // XF86AudioMute
    {0x1008FF02, EventMonitor::LevelKey::brightnessUp}, // XF86MonBrightnessUp
    {0x1008FF03, EventMonitor::LevelKey::brightnessDown}, // XF86MonBrightnessDown
};

// The XF86 keysyms of the media keys; play and pause both toggle.
constexpr struct {
    quint32 keysym;
    EventMonitor::MediaKey key;
} kMediaKeysyms[] = {
    {0x1008FF14, EventMonitor::MediaKey::playPause}, // XF86AudioPlay
    {0x1008FF31, EventMonitor::MediaKey::playPause}, // XF86AudioPause
    {0x1008FF17, EventMonitor::MediaKey::next}, // XF86AudioNext
    {0x1008FF16, EventMonitor::MediaKey::previous}, // XF86AudioPrev
};

// The modifier keysyms, as the hotkey numbers them: Alt and AltGr are Option, Super and
// Meta are Command.
using Hotkey = NotchCore::SearchHotkey;
constexpr struct {
    quint32 keysym;
    int key;
    quint32 flag;
} kModifierKeysyms[] = {
    {0xffe3, Hotkey::kLeftControl, Hotkey::kControlFlag}, // Control_L
    {0xffe4, Hotkey::kRightControl, Hotkey::kControlFlag}, // Control_R
    {0xffe1, Hotkey::kLeftShift, Hotkey::kShiftFlag}, // Shift_L
    {0xffe2, Hotkey::kRightShift, Hotkey::kShiftFlag}, // Shift_R
    {0xffe9, Hotkey::kLeftOption, Hotkey::kOptionFlag}, // Alt_L
    {0xffea, Hotkey::kRightOption, Hotkey::kOptionFlag}, // Alt_R
    {0xfe03, Hotkey::kRightOption, Hotkey::kOptionFlag}, // ISO_Level3_Shift
    {0xffeb, Hotkey::kLeftCommand, Hotkey::kCommandFlag}, // Super_L
    {0xffec, Hotkey::kRightCommand, Hotkey::kCommandFlag}, // Super_R
    {0xffe7, Hotkey::kLeftCommand, Hotkey::kCommandFlag}, // Meta_L
    {0xffe8, Hotkey::kRightCommand, Hotkey::kCommandFlag}, // Meta_R
    {0xffe5, Hotkey::kCapsLock, Hotkey::kCapsLockFlag}, // Caps_Lock
};

// X reports device pixels; Qt's global coordinates keep each screen's native origin and
// divide the distance from it by the screen's scale.
QPoint toLogical(QPoint native)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect logical = screen->geometry();
        const double dpr = screen->devicePixelRatio();
        // Rebuilds the screen's device-pixel area. A 1280x720 screen at (1920, 0) with scale 2
        // covers 2560x1440 native pixels from that origin, so native (2920, 500) becomes (1920, 0)
        // + (1000, 500) / 2 = (2420, 250).
        const QRect nativeRect(logical.topLeft(), logical.size() * dpr);
        if (nativeRect.contains(native))
            return logical.topLeft() + (native - logical.topLeft()) / dpr;
    }
    // A point on no screen is returned unscaled.
    return native;
}
} // namespace

X11EventMonitor::X11EventMonitor(QObject* parent) : EventMonitor(parent)
{
}

X11EventMonitor::~X11EventMonitor()
{
    stop();
}

bool X11EventMonitor::start()
{
    if (m_connection)
        return true;
    // Every failed start returns false, but only the first one is logged.
    auto unavailable = [this](const QString& why) {
        if (!m_told) {
            m_told = true;
            Log::info(QStringLiteral("Cannot watch the pointer outside our windows because %1").arg(why));
        }
        return false;
    };
    QString why;
    xcb_connection_t* c = Xcb::connectOwn(&why);
    if (!c)
        return unavailable(why);
    // xcb keeps this reply in the connection's cache: it must not be freed here, and it is valid
    // only until the disconnect.
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_input_id);
    // The query also tells the server which XInput version this client speaks, so it has to come
    // before the event selection.
    Reply<xcb_input_xi_query_version_reply_t> version(
        ext && ext->present ? xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr)
                            : nullptr);
    // Version 2.1 fails the last test, while 2.2 and any 3.x pass.
    if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 2)) {
        xcb_disconnect(c);
        return unavailable(QStringLiteral("the X server lacks XInput 2.2"));
    }

    // The members are set only once every check has passed, so a failed start leaves isRunning()
    // false.
    m_connection = c;
    m_xinputOpcode = ext->major_opcode;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The request reads the mask words straight after the header, so the two must stay adjacent in
    // this order; the 1 in the header is the number of 32-bit mask words.
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS
               | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS
               | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE};
    xcb_input_xi_select_events(c, m_root, 1, &mask.head);
    readKeyboardMap();
    xcb_flush(c);

    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11EventMonitor::readEvents);
    return true;
}

void X11EventMonitor::stop()
{
    // The notifier goes first because it watches a descriptor that xcb_disconnect() closes.
    delete m_notifier;
    m_notifier = nullptr;
    if (m_connection)
        xcb_disconnect(m_connection);
    m_connection = nullptr;
    // Releases that happen while stopped are not seen, so button and modifier state must not carry
    // over to the next start().
    m_leftDown = false;
    m_heldModifiers.clear();
}

void X11EventMonitor::readKeyboardMap()
{
    // Clearing before the request means that a failed reply leaves the tables empty; each key
    // press then counts as just another key.
    m_levelKeys.clear();
    m_mediaKeys.clear();
    m_modifierKeys.clear();
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    const quint8 first = setup->min_keycode;
    // Both ends count: keycodes 8 to 255 give 248, which still fits in a byte.
    const quint8 count = setup->max_keycode - setup->min_keycode + 1;
    Reply<xcb_get_keyboard_mapping_reply_t> map(
        xcb_get_keyboard_mapping_reply(m_connection, xcb_get_keyboard_mapping(m_connection, first, count), nullptr));
    // The zero check also protects the division below.
    if (!map || map->keysyms_per_keycode == 0)
        return;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    const int length = xcb_get_keyboard_mapping_keysyms_length(map.get());
    for (int i = 0; i < length; ++i) {
        // The keysyms lie in one flat list, a fixed number per keycode. With first = 8 and 7
        // keysyms per keycode, entry 15 belongs to keycode 8 + 15 / 7 = 10.
        const quint32 keycode = first + quint32(i / map->keysyms_per_keycode);
        // The first match in a key's group wins. The tables are filled independently, so one
        // keycode may appear in more than one of them.
        for (const auto& level : kLevelKeysyms)
            if (syms[i] == level.keysym && !m_levelKeys.contains(keycode))
                m_levelKeys.insert(keycode, level.key);
        for (const auto& media : kMediaKeysyms)
            if (syms[i] == media.keysym && !m_mediaKeys.contains(keycode))
                m_mediaKeys.insert(keycode, media.key);
        // A key's first modifier keysym names it (Alt_L before Meta_L on the same key).
        for (const auto& modifier : kModifierKeysyms)
            if (syms[i] == modifier.keysym && !m_modifierKeys.contains(keycode))
                m_modifierKeys.insert(keycode, {modifier.key, modifier.flag});
    }
}

quint32 X11EventMonitor::heldFlags() const
{
    // Left and right keys share a flag, so with both Shifts held the bit stays set until the
    // second is released. A held keycode that is no longer in the map adds 0.
    quint32 flags = 0;
    for (const quint32 keycode : m_heldModifiers)
        flags |= m_modifierKeys.value(keycode).flag;
    return flags;
}

void X11EventMonitor::keyEvent(quint32 keycode, bool down, quint32 time)
{
    // Modifiers are looked up first, so a key in that table never reaches the level or media
    // signals.
    const auto modifier = m_modifierKeys.constFind(keycode);
    if (modifier == m_modifierKeys.cend()) {
        if (!down)
            return;
        // Sent for every non-modifier press, ahead of the more specific signal when the key is
        // also a level or media key.
        emit otherKeyPressed();
        const auto level = m_levelKeys.constFind(keycode);
        if (level != m_levelKeys.cend())
            emit levelKeyPressed(*level);
        const auto media = m_mediaKeys.constFind(keycode);
        if (media != m_mediaKeys.cend())
            emit mediaKeyPressed(*media);
        return;
    }
    // A held key's repeats change nothing, and neither does the release of a key that is
    // not down (synthetic input sends such releases to clear its modifiers).
    if (down ? m_heldModifiers.contains(keycode) : !m_heldModifiers.remove(keycode))
        return;
    // A release was already taken out by remove() above, so the flags sent below describe the
    // state after the event: letting go of the only held Shift sends 0.
    if (down)
        m_heldModifiers.insert(keycode);
    // X times are in milliseconds, so 1500 is sent as 1.5 seconds.
    emit modifierChanged(modifier->key, heldFlags(), time / 1000.0);
}

QPoint X11EventMonitor::pointer() const
{
    // Waits for the server's answer, so this is the position at the time of the reply and may be
    // later than the event being handled.
    Reply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr));
    // Without a reply the result is (0, 0), which callers cannot tell from a real position there.
    return reply ? toLogical(QPoint(reply->root_x, reply->root_y)) : QPoint();
}

void X11EventMonitor::readEvents()
{
    if (!m_connection)
        return;
    // Empties the queue on each call: xcb may take several events off the socket in one read, and
    // the notifier reacts to the socket, not to events already queued.
    while (xcb_generic_event_t* raw = xcb_poll_for_event(m_connection)) {
        Reply<xcb_generic_event_t> event(raw);
        // The top bit only marks events sent by another client, so it is masked off. Mapping
        // changes arrive without being selected.
        if ((event->response_type & 0x7f) == XCB_MAPPING_NOTIFY) {
            if (reinterpret_cast<const xcb_mapping_notify_event_t*>(event.get())->request == XCB_MAPPING_KEYBOARD)
                readKeyboardMap();
            continue;
        }
        if ((event->response_type & 0x7f) != XCB_GE_GENERIC)
            continue;
        const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(event.get());
        // All extensions share the generic event type; the major opcode saved by start() tells
        // XInput's events from the rest.
        if (ge->extension != m_xinputOpcode)
            continue;
        // Raw presses and releases have the same layout, so one cast serves both. It is read only
        // in the button cases.
        const auto* button = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event.get());
        switch (ge->event_type) {
        case XCB_INPUT_RAW_MOTION:
            // The button state comes from the presses and releases seen so far, which lets a
            // receiver tell a drag from a plain move.
            emit pointerMoved(pointer(), m_leftDown);
            break;
        case XCB_INPUT_RAW_BUTTON_PRESS:
            switch (button->detail) {
            case kLeftButton:
                m_leftDown = true;
                emit leftMouseDown(pointer());
                break;
            case kWheelUp:
                emit scrolled(pointer(), 0, 1);
                break;
            case kWheelDown:
                emit scrolled(pointer(), 0, -1);
                break;
            case kWheelLeft:
                emit scrolled(pointer(), -1, 0);
                break;
            case kWheelRight:
                emit scrolled(pointer(), 1, 0);
                break;
            default:
                break;
            }
            break;
        case XCB_INPUT_RAW_KEY_PRESS:
        case XCB_INPUT_RAW_KEY_RELEASE: {
            const auto* key = reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event.get());
            keyEvent(key->detail, ge->event_type == XCB_INPUT_RAW_KEY_PRESS, key->time);
            break;
        }
        // Wheel buttons are released too, but their step was already counted at the press.
        case XCB_INPUT_RAW_BUTTON_RELEASE:
            if (button->detail == kLeftButton) {
                m_leftDown = false;
                emit leftMouseUp(pointer());
            }
            break;
        default:
            break;
        }
    }
    // The poll returns null both for an empty queue and for a broken connection, so the error has
    // to be asked for separately.
    if (xcb_connection_has_error(m_connection)) {
        Log::info(QStringLiteral("Cannot watch the pointer outside our windows any longer because the X "
                                 "server connection broke"));
        stop();
    }
}

} // namespace Platform
