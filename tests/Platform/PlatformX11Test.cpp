/*
 * Tests the X11 classes against a real X server, with xdotool playing the keyboard; on other
 * platforms the tests skip. The caps lock test toggles the key and follows the indicator. The
 * monitor test checks that the level keys are reported in order, and then, through a separate X
 * connection, that nobody has grabbed them.
 */
#include "Platform/X11EventMonitor.h"
#include "Platform/XkbCapsLock.h"

#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

using Platform::EventMonitor;

// Waits for xdotool to end. A failed start or a crash gives a negative code, so it counts as false
// too.
bool xdotool(const QStringList& args)
{
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

// Whether another client may still grab the key of `keysym` on the root window: X refuses a
// second grab of the same key, so success shows nobody (we included) holds it.
bool keyIsFree(quint32 keysym)
{
    // A connection of its own is needed, since a client's own grabs do not conflict with each
    // other.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    // Both ends of the keycode range count: 8 to 255 gives 248, which still fits the quint8 of the
    // request.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* map =
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, quint8(count)), nullptr);
    xcb_keycode_t keycode = 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    // The table holds keysyms_per_keycode entries for each keycode in turn. With 7 per keycode and
    // a lowest keycode of 8, index 15 belongs to keycode 8 + 15 / 7 = 10.
    for (int i = 0; i < xcb_get_keyboard_mapping_keysyms_length(map) && !keycode; ++i)
        if (syms[i] == keysym)
            keycode = xcb_keycode_t(setup->min_keycode + i / map->keysyms_per_keycode);
    std::free(map);
    xcb_generic_error_t* error = keycode
        ? xcb_request_check(c, xcb_grab_key_checked(c, 1, root, XCB_MOD_MASK_ANY, keycode, XCB_GRAB_MODE_ASYNC,
                                                    XCB_GRAB_MODE_ASYNC))
        : nullptr;
    // A keysym that is not on the keyboard leaves keycode at 0 and counts as not free, so the test
    // cannot pass without having tried a grab.
    const bool free = keycode && !error;
    std::free(error);
    // Disconnecting also releases the grab just made.
    xcb_disconnect(c);
    return free;
}

TEST(XkbCapsLock, FollowsTheIndicator)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    Platform::XkbCapsLock caps;
    const bool start = caps.isOn();
    ASSERT_TRUE(xdotool({"key", "Caps_Lock"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return caps.isOn() != start; }, 5000));
    ASSERT_TRUE(xdotool({"key", "Caps_Lock"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return caps.isOn() == start; }, 5000));
}

TEST(X11EventMonitor, WatchesTheLevelKeysWithoutTakingThem)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    Platform::X11EventMonitor monitor;
    ASSERT_TRUE(monitor.start());
    QSignalSpy keys(&monitor, &EventMonitor::levelKeyPressed);
    // Six keys are sent but five signals expected: the "a" in between must not be reported.
    ASSERT_TRUE(xdotool({"key", "XF86AudioRaiseVolume", "a", "XF86AudioLowerVolume", "XF86AudioMute",
                         "XF86MonBrightnessUp", "XF86MonBrightnessDown"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return keys.size() == 5; }, 5000));
    QList<EventMonitor::LevelKey> seen;
    for (const QList<QVariant>& args : keys)
        seen << args.first().value<EventMonitor::LevelKey>();
    using K = EventMonitor::LevelKey;
    EXPECT_EQ(seen, (QList<K>{K::volumeUp, K::volumeDown, K::mute, K::brightnessUp, K::brightnessDown}));
    // Asked while the monitor is still running; after stop() a free key would prove nothing.
    EXPECT_TRUE(keyIsFree(0x1008FF13)) << "XF86AudioRaiseVolume must stay free for the desktop";
    EXPECT_TRUE(keyIsFree(0x1008FF02)) << "XF86MonBrightnessUp must stay free for the desktop";
    monitor.stop();
}

} // namespace
