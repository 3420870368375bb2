/*
 * Runs the X11 window manager against a real X server with openbox and compares what it reads and
 * does with what xwininfo and xprop report. The foreign windows are xmessage processes, found
 * again by a unique instance name and killed after each test. Requests to the window manager take
 * effect some time later, so nearly every step is a request followed by a wait until the result
 * shows. Other tests may use the same display, so the checks look only at windows and edges of
 * their own.
 */
#include "Platform/DesktopEntries.h"
#include "Platform/WindowManager.h"
#include "Platform/X11Window.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <memory>

namespace {

using Platform::ManagedWindow;
using Platform::WindowId;

// Real milliseconds, and only an upper limit: each wait ends as soon as its condition holds.
constexpr int kWaitMs = 10000;

// Returns whatever was printed within five seconds. A program that is missing or fails gives an
// empty string, which the callers below treat as nothing found.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(5000);
    return QString::fromLatin1(p.readAllStandardOutput());
}

int field(const QString& text, const QString& label)
{
    const QRegularExpressionMatch m = QRegularExpression(label + QStringLiteral(":\\s+(-?\\d+)")).match(text);
    return m.hasMatch() ? m.captured(1).toInt() : -99999;
}

// The window's outer frame as the X tools see it: xwininfo's client geometry grown by the
// window manager's _NET_FRAME_EXTENTS (as xprop prints them).
QRect toolsFrame(WindowId id)
{
    const QString info = run("xwininfo", {"-id", QString::number(id)});
    const QRect client(field(info, "Absolute upper-left X"), field(info, "Absolute upper-left Y"),
                       field(info, "Width"), field(info, "Height"));
    // The four numbers come as left, right, top and bottom, not in the order adjusted() takes
    // them.
    const QString extents = run("xprop", {"-id", QString::number(id), "_NET_FRAME_EXTENTS"});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(extents);
    // No extents means that no frame was put around the window, so the client area is all there
    // is.
    if (!m.hasMatch())
        return client;
    const int left = m.captured(1).toInt(), right = m.captured(2).toInt();
    const int top = m.captured(3).toInt(), bottom = m.captured(4).toInt();
    // The left and top edges move outwards by negative amounts. A client at 100,120 of 400x300
    // with extents 1, 1, 20, 5 gives a frame at 99,100 of 402x325.
    return client.adjusted(-left, -top, right, bottom);
}

// Each edge may be off by one pixel on its own, so a width or height may differ by two.
bool near(const QRect& a, const QRect& b)
{
    return std::abs(a.left() - b.left()) <= 1 && std::abs(a.top() - b.top()) <= 1
           && std::abs(a.right() - b.right()) <= 1 && std::abs(a.bottom() - b.bottom()) <= 1;
}

std::string show(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

WindowId activeWindow()
{
    const QString out = run("xprop", {"-root", "_NET_ACTIVE_WINDOW"});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("# (0x[0-9a-f]+)")).match(out);
    // Zero stands for no active window; it is also what comes back if xprop printed nothing.
    return m.hasMatch() ? m.captured(1).toUInt(nullptr, 16) : 0;
}

class WindowManagerX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp() keeps the test body from running, so none of the tests needs a check
        // of its own.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server (the test runner starts Xvfb with openbox)";
        ASSERT_TRUE(m_wm.isTrusted()) << "the test session runs openbox";
        m_screen = QGuiApplication::primaryScreen()->geometry();
    }

    void TearDown() override
    {
        for (auto& p : m_programs) {
            // Killed and then waited for, so that no QProcess is destroyed while its program still
            // runs.
            p->kill();
            p->waitForFinished(5000);
        }
    }

    struct Spawned {
        // Stays 0 if the window never showed.
        WindowId id = 0;
        qint64 pid = 0;
        QString name;
    };

    // An xmessage of a name of its own, shown at `geometry` (an X geometry string).
    Spawned spawn(const QString& title, const QString& geometry = QStringLiteral("+200+200"))
    {
        Spawned s;
        // The process number keeps runs on the same display apart, and the count keeps the windows
        // of one test apart.
        s.name = QStringLiteral("qmwin%1x%2").arg(QCoreApplication::applicationPid()).arg(++m_count);
        auto& p = m_programs.emplace_back(std::make_unique<QProcess>());
        p->start("xmessage", {"-name", s.name, "-title", title, "-geometry", geometry,
                              "A window of another program, to read and move."});
        EXPECT_TRUE(p->waitForStarted(5000));
        s.pid = p->processId();
        const bool shown = QTest::qWaitFor([&] {
            // The process number from QProcess cannot be used to find the window, since reading it
            // is one of the things tested; the instance name given on the command line is.
            for (const ManagedWindow& w : m_wm.windows()) {
                // Openbox sets the frame extents once it has decorated the window.
                if (w.instanceName == s.name && w.viewable && !run("xprop", {"-id", QString::number(w.id),
                                                                             "_NET_FRAME_EXTENTS"}).contains("not found")) {
                    s.id = w.id;
                    return true;
                }
            }
            return false;
        }, kWaitMs);
        EXPECT_TRUE(shown) << "xmessage " << s.name.toStdString() << " never showed";
        return s;
    }

    // The default value keeps a polling condition from reading an empty optional when the window
    // is gone; the failure is recorded all the same.
    ManagedWindow read(WindowId id)
    {
        const std::optional<ManagedWindow> w = m_wm.window(id);
        EXPECT_TRUE(w.has_value());
        return w.value_or(ManagedWindow{});
    }

    // The client messages a user's own actions would send to the window manager.
    void requestState(WindowId id, const char* stateA, const char* stateB)
    {
        // A connection of its own, opened and closed here, so that the request comes from a client
        // other than the window manager object under test.
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        xcb_ewmh_connection_t ewmh;
        ASSERT_TRUE(xcb_ewmh_init_atoms_replies(&ewmh, xcb_ewmh_init_atoms(c, &ewmh), nullptr));
        const auto atom = [&](const char* name) -> xcb_atom_t {
            // A null name stands for no second state.
            if (!name)
                return XCB_ATOM_NONE;
            // The atom is created if nobody has used it yet. The reply is allocated by xcb and has
            // to be released with free().
            std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> r(
                xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr), &std::free);
            return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        };
        // Both states travel in one message, so maximising in height and width is a single change
        // for the window manager. The source type marks it as coming from a tool acting for the
        // user.
        xcb_ewmh_request_change_wm_state(&ewmh, 0, id, XCB_EWMH_WM_STATE_ADD, atom(stateA), atom(stateB),
                                         XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
        // A round trip, so the server has taken the message before the connection closes.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        xcb_ewmh_connection_wipe(&ewmh);
        xcb_disconnect(c);
    }

    // Declared before the window manager, which is given a pointer to it and so must be built
    // later and destroyed earlier.
    Platform::XdgDesktopEntries m_entries;
    Platform::X11WindowManager m_wm{&m_entries};
    QRect m_screen;
    std::vector<std::unique_ptr<QProcess>> m_programs;
    int m_count = 0;
};

TEST_F(WindowManagerX11, ReadsTitleProcessApplicationTypeAndFrame)
{
    // The application's desktop entry, found through the window's instance name.
    const QString apps = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
    QDir().mkpath(apps);
    // spawn() raises the count before using it, so count + 1 is the name the next window will get.
    // The desktop entry has to carry it before that window exists.
    const QString name = QStringLiteral("qmwin%1x%2").arg(QCoreApplication::applicationPid()).arg(m_count + 1);
    QFile entry(apps + "/" + name + ".desktop");
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Messages\nExec=xmessage\n");
    entry.close();
    Platform::XdgDesktopEntries entries; // reads the folders when made
    // The fixture's own entries were read before this file was written, so this test needs a
    // second window manager with fresh ones.
    Platform::X11WindowManager wm(&entries);

    const Spawned s = spawn("Snap me");
    ManagedWindow w = *wm.window(s.id);
    EXPECT_EQ(w.title, "Snap me");
    EXPECT_EQ(w.className, "Xmessage");
    EXPECT_EQ(w.instanceName, s.name);
    EXPECT_EQ(w.desktopId, s.name);
    // An Xt program names no process of its own: the X server's record of the client does.
    EXPECT_EQ(w.pid, s.pid);
    EXPECT_FALSE(w.ours);
    EXPECT_EQ(w.type, Platform::WindowType::Normal);
    EXPECT_TRUE(w.viewable);
    EXPECT_FALSE(w.minimized);
    EXPECT_FALSE(w.maximized);
    EXPECT_FALSE(w.fullscreen);
    EXPECT_EQ(w.opacity, 1.0);
    // xprop prints a name, " = " and the number, and only the part after the sign is wanted.
    const QString current = run("xprop", {"-root", "_NET_CURRENT_DESKTOP"}).section(" = ", 1).trimmed();
    EXPECT_EQ(w.desktop, std::optional<quint32>(current.toUInt())) << "a new window opens on the desktop in view";
    EXPECT_TRUE(near(w.frame, toolsFrame(s.id))) << show(w.frame) << " against " << show(toolsFrame(s.id));
    EXPECT_GT(w.frame.height(), run("xwininfo", {"-id", QString::number(s.id)}).section("Height:", 1).toInt())
        << "the title bar is part of the frame";
    EXPECT_EQ(wm.frame(s.id), w.frame);

    // What a program says of itself wins: a UTF-8 title, its own process number, its type.
    const QString id = QString::number(s.id);
    const QString utf8 = QStringLiteral("Café – Ünïcode ♪");
    // From here on xprop changes the window from outside: 8u writes UTF-8 text, 32c a number and
    // 32a an atom.
    ASSERT_EQ(QProcess::execute("xprop", {"-id", id, "-f", "_NET_WM_NAME", "8u", "-set", "_NET_WM_NAME", utf8}), 0);
    ASSERT_EQ(QProcess::execute("xprop", {"-id", id, "-f", "_NET_WM_PID", "32c", "-set", "_NET_WM_PID", "4242"}), 0);
    ASSERT_EQ(QProcess::execute("xprop", {"-id", id, "-f", "_NET_WM_WINDOW_TYPE", "32a", "-set",
                                          "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG"}), 0);
    // Written last, so once the opacity reads below 1 the other three properties are in place as
    // well. Full opacity is 4294967295, so this value is half of it.
    ASSERT_EQ(QProcess::execute("xprop", {"-id", id, "-f", "_NET_WM_WINDOW_OPACITY", "32c", "-set",
                                          "_NET_WM_WINDOW_OPACITY", "2147483647"}), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return wm.window(s.id)->opacity < 1; }, kWaitMs));
    w = *wm.window(s.id);
    EXPECT_EQ(w.title, utf8);
    EXPECT_EQ(w.pid, 4242);
    EXPECT_EQ(w.type, Platform::WindowType::Dialog);
    EXPECT_NEAR(w.opacity, 0.5, 0.001);

    // Gone: no longer listed, and read as nothing.
    m_programs.back()->kill();
    m_programs.back()->waitForFinished(5000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wm.window(s.id); }, kWaitMs));
    EXPECT_EQ(wm.frame(s.id), std::nullopt);
    // The number of a closed window is refused, so a caller holding an old one learns that nothing
    // was done.
    EXPECT_FALSE(wm.setFrame(s.id, QRect(0, 0, 300, 200)));
    EXPECT_FALSE(wm.activate(s.id));
}

TEST_F(WindowManagerX11, FindsTheWindowAClickWouldReach)
{
    // The X geometry asks for 300x120 at x 300 and y 250.
    const Spawned s = spawn("Under the pointer", "300x120+300+250");
    const QRect frame = read(s.id).frame;
    // Four pixels below the top edge lies in the title bar. That belongs to the window manager's
    // frame and not to the program's window, so the lookup has to get from one to the other.
    const QPoint titleBar(frame.center().x(), frame.top() + 4);
    ASSERT_EQ(m_wm.windowAt(titleBar).value_or(ManagedWindow{}).id, s.id) << "the title bar belongs to the window";
    EXPECT_EQ(m_wm.windowAt(titleBar)->pid, s.pid);
    EXPECT_EQ(m_wm.windowAt(frame.center()).value_or(ManagedWindow{}).id, s.id);
    EXPECT_EQ(m_wm.windowAt(m_screen.bottomLeft() + QPoint(5, -5)), std::nullopt) << "the bare desktop";

    // One of our own windows over it hides it, unless it lets clicks through.
    QWindow ours;
    ours.setFlags(Qt::Window | Qt::FramelessWindowHint);
    // Placed so that the centre of the frame, the point asked for below, is in the middle of our
    // window.
    ours.setGeometry(QRect(frame.center() - QPoint(50, 50), QSize(100, 100)));
    ours.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ours));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_wm.windowAt(frame.center()) == std::nullopt; }, kWaitMs))
        << "our own window was found under the pointer";
    // Our window stays shown where it is; only the clicks it takes change, and that alone decides
    // what is found.
    Platform::X11Window::setClickThrough(ours.winId(), true);
    EXPECT_EQ(m_wm.windowAt(frame.center()).value_or(ManagedWindow{}).id, s.id) << "clicks pass through ours";
    // Taken away so that the empty answer below can only come from the dock type.
    ours.hide();

    // A dock or a desktop is never a window to move.
    ASSERT_EQ(QProcess::execute("xprop", {"-id", QString::number(s.id), "-f", "_NET_WM_WINDOW_TYPE", "32a", "-set",
                                          "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DOCK"}), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return read(s.id).type == Platform::WindowType::Dock; }, kWaitMs));
    EXPECT_EQ(m_wm.windowAt(frame.center()), std::nullopt);
}

TEST_F(WindowManagerX11, MovesTheFrameWhereAskedWithinAPixel)
{
    const Spawned s = spawn("Move me", "300x120+200+200");
    // Each target changes both place and size. The last one puts the frame in the corner of the
    // screen, so it is the title bar and not the client area that has to end up at 0,0.
    const QRect targets[] = {{100, 150, 400, 300}, {m_screen.width() / 2, 40, 500, 350}, {0, 0, 640, 480}};
    for (const QRect& target : targets) {
        SCOPED_TRACE(show(target));
        ASSERT_TRUE(m_wm.setFrame(s.id, target));
        // Judged by the X tools first, so that an error shared by setFrame() and frame() cannot
        // hide itself.
        EXPECT_TRUE(QTest::qWaitFor([&] { return near(toolsFrame(s.id), target); }, kWaitMs))
            << "the frame is at " << show(toolsFrame(s.id));
        EXPECT_TRUE(m_wm.hasFrame(s.id, target)) << show(*m_wm.frame(s.id));
    }

    // A maximised window is let out of that state first.
    requestState(s.id, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
    ASSERT_TRUE(QTest::qWaitFor([&] { return read(s.id).maximized; }, kWaitMs)) << "the window never maximised: " << run("xprop", {"-id", QString::number(s.id), "_NET_WM_STATE"}).toStdString();
    const QRect afterMaximised(200, 100, 450, 320);
    ASSERT_TRUE(m_wm.setFrame(s.id, afterMaximised));
    // The move and the end of the maximised state can arrive separately, so both are waited for
    // together.
    EXPECT_TRUE(QTest::qWaitFor([&] { return near(toolsFrame(s.id), afterMaximised) && !read(s.id).maximized; },
                                kWaitMs))
        << "the frame is at " << show(toolsFrame(s.id));

    // A client-side decorated window draws its shadow inside its own area: the frame leaves
    // that margin out, and a move puts the visible part where it was asked.
    ASSERT_EQ(QProcess::execute("xprop", {"-id", QString::number(s.id), "-f", "_GTK_FRAME_EXTENTS", "32c", "-set",
                                          "_GTK_FRAME_EXTENTS", "10, 12, 6, 14"}), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_wm.frame(s.id) != toolsFrame(s.id); }, kWaitMs));
    // The property lists left 10, right 12, top 6 and bottom 14; the visible frame is the whole
    // one shrunk by these.
    EXPECT_EQ(*m_wm.frame(s.id), toolsFrame(s.id).adjusted(10, 6, -12, -14));
    const QRect visible(300, 200, 420, 300);
    ASSERT_TRUE(m_wm.setFrame(s.id, visible));
    // The margins are added back around the request: 420x300 at 300,200 needs a whole frame of
    // 442x320 at 290,194.
    EXPECT_TRUE(QTest::qWaitFor([&] { return near(toolsFrame(s.id), visible.adjusted(-10, -6, 12, 14)); }, kWaitMs))
        << "the whole frame is at " << show(toolsFrame(s.id));
    EXPECT_TRUE(m_wm.hasFrame(s.id, visible)) << show(*m_wm.frame(s.id));
}

TEST_F(WindowManagerX11, AMoveTheWindowManagerClampsIsToldApart)
{
    // A window that cannot change its size: the manager moves it but keeps the size.
    QWindow fixed;
    // Equal smallest and largest sizes tell the window manager that the window cannot be resized.
    fixed.setMinimumSize(QSize(300, 200));
    fixed.setMaximumSize(QSize(300, 200));
    fixed.setGeometry(100, 100, 300, 200);
    fixed.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fixed));
    const WindowId id = WindowId(fixed.winId());
    // An exposed window is not yet sure to be on the window manager's list.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_wm.window(id).has_value(); }, kWaitMs));
    EXPECT_TRUE(m_wm.window(id)->ours);
    // Until the extents are set, the frame would be read as the bare client area, and the
    // comparison with the X tools would shift under the test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !run("xprop", {"-id", QString::number(id), "_NET_FRAME_EXTENTS"}).contains("not found"); }, kWaitMs));

    const QRect wanted(400, 300, 600, 450);
    ASSERT_TRUE(m_wm.setFrame(id, wanted)) << "the request itself is made";
    // Only the corner is waited for, since the size asked for is never reached.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_wm.frame(id).value_or(QRect()).topLeft() == wanted.topLeft(); }, kWaitMs));
    // The request was made and the window did move, but its width is still far from 600: this is
    // how a caller finds out that it was held back.
    EXPECT_FALSE(m_wm.hasFrame(id, wanted));
    EXPECT_EQ(*m_wm.frame(id), toolsFrame(id));
    EXPECT_LT(m_wm.frame(id)->width(), wanted.width());
}

TEST_F(WindowManagerX11, ActivatesMinimisesAndRestores)
{
    const Spawned back = spawn("Back", "300x120+100+300");
    const Spawned front = spawn("Front", "300x120+150+350");
    // Other windows on the display are left out, so that only the order of these two counts.
    const auto order = [&] {
        QList<WindowId> ids;
        for (const ManagedWindow& w : m_wm.windows())
            if (w.id == back.id || w.id == front.id)
                ids << w.id;
        return ids;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return order() == QList<WindowId>{front.id, back.id}; }, kWaitMs))
        << "the newer window is listed first";

    ASSERT_TRUE(m_wm.activate(back.id));
    EXPECT_TRUE(QTest::qWaitFor([&] { return activeWindow() == back.id; }, kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return order() == QList<WindowId>{back.id, front.id}; }, kWaitMs));

    // Taken before minimising, to ask about the same spot while the window is away and again once
    // it is back.
    const QPoint inside = read(back.id).frame.center();
    ASSERT_TRUE(m_wm.minimize(back.id));
    ASSERT_TRUE(QTest::qWaitFor([&] { return read(back.id).minimized && !read(back.id).viewable; }, kWaitMs));
    EXPECT_TRUE(run("xprop", {"-id", QString::number(back.id), "_NET_WM_STATE"}).contains("_NET_WM_STATE_HIDDEN"));
    // The two windows overlap, so the other one may be found here; the check is only that it is
    // not this one.
    EXPECT_NE(m_wm.windowAt(inside).value_or(ManagedWindow{}).id, back.id) << "a minimised window is not under the pointer";
    EXPECT_TRUE(order().contains(back.id)) << "a minimised window is still listed";

    // The same call that raises a window also has to bring it back from being minimised.
    ASSERT_TRUE(m_wm.activate(back.id));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !read(back.id).minimized && read(back.id).viewable; }, kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return activeWindow() == back.id; }, kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_wm.windowAt(inside).value_or(ManagedWindow{}).id == back.id; }, kWaitMs))
        << run("xwininfo", {"-root", "-children"}).toStdString();
}

TEST_F(WindowManagerX11, WorkAreaLeavesOutATopBar)
{
    // The X tools' reading: the work area of the current desktop (a wheel turned over the
    // bare desktop by another test switches desktops in openbox).
    const auto toolsWorkArea = []() -> std::optional<QRect> {
        // Both properties are read in one call, so the areas and the desktop number belong
        // together.
        const QString out = run("xprop", {"-root", "_NET_WORKAREA", "_NET_CURRENT_DESKTOP"});
        const QRegularExpressionMatch areas = QRegularExpression(QStringLiteral("_NET_WORKAREA\\S* = ([\\d, ]+)")).match(out);
        const QRegularExpressionMatch current =
            QRegularExpression(QStringLiteral("_NET_CURRENT_DESKTOP\\S* = (\\d+)")).match(out);
        if (!areas.hasMatch() || !current.hasMatch())
            return std::nullopt;
        const QStringList n = areas.captured(1).split(QStringLiteral(", "));
        // The list holds four numbers for each desktop: desktop 1 starts at index 4 and ends at 7.
        const int at = current.captured(1).toInt() * 4;
        // A list too short for the current desktop gives nothing, so that no index runs past its
        // end.
        if (n.size() < at + 4)
            return std::nullopt;
        return QRect(n[at].toInt(), n[at + 1].toInt(), n[at + 2].toInt(), n[at + 3].toInt());
    };
    // A bar that an earlier test left may still be on its way out.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // The starting point has to be clean, or the 30 pixels measured later could belong to
        // another bar.
        return m_wm.workArea().value_or(QRect()).top() == m_screen.top() && m_wm.workArea() == toolsWorkArea();
    }, kWaitMs)) << "the work area reads the same as the X tools read it";
    // A desktop's top bar: a dock that reserves the top 30 pixels of the screen.
    QWindow bar;
    bar.setFlags(Qt::Window | Qt::FramelessWindowHint);
    bar.setGeometry(m_screen.x(), m_screen.y(), m_screen.width(), 30);
    // Makes the X window without showing it, so that its type and strut are set before the window
    // manager first handles it.
    bar.create();
    const QString id = QString::number(bar.winId());
    ASSERT_EQ(QProcess::execute("xprop", {"-id", id, "-f", "_NET_WM_WINDOW_TYPE", "32a", "-set", "_NET_WM_WINDOW_TYPE",
                                          "_NET_WM_WINDOW_TYPE_DOCK"}), 0);
    // The order is left, right, top, bottom, so this reserves 30 pixels at the top.
    ASSERT_EQ(QProcess::execute("xprop", {"-id", id, "-f", "_NET_WM_STRUT", "32c", "-set", "_NET_WM_STRUT", "0, 0, 30, 0"}),
              0);
    bar.show();
    // Other tests' docks may reserve space at the bottom meanwhile: only the top is ours to check.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_wm.workArea().value_or(QRect()).top() == m_screen.top() + 30; }, kWaitMs));
    // The X tools may read the new value a moment apart from our own reading, so the two are
    // compared until they agree.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_wm.workArea() == toolsWorkArea(); }, kWaitMs))
        << show(m_wm.workArea().value_or(QRect())) << " against " << show(toolsWorkArea().value_or(QRect()));
    const QRect visible = m_wm.visibleFrame(m_screen);
    EXPECT_EQ(visible.top(), m_screen.top() + 30);
    EXPECT_TRUE(m_screen.contains(visible));
    EXPECT_EQ(m_wm.windowAt(QPoint(m_screen.center().x(), 10)), std::nullopt) << "the bar is ours, and a dock";
    // The wait that follows lets the reserved space be given back before another test measures the
    // work area.
    bar.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_wm.workArea().value_or(QRect()).top() == m_screen.top(); }, kWaitMs));
}

} // namespace
