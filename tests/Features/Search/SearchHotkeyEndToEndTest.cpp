// The double-Control hotkey on a real X display: two quick Control taps sent to the session
// open the running app's notch in search mode, two more close it.

#include "AppRun.h"
#include "AppSession.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

constexpr int kStartMs = 30000;
constexpr int kShowMs = 20000;

const QString kShots = QStringLiteral(QUILLMERE_SHOTS_DIR);

/// Shoots until the depth holds still in two shots in a row and `accept` takes it.
bool settles(const QString& name, const std::function<bool(int)>& accept, int* depth)
{
    int last = -1;
    return QTest::qWaitFor(
        [&] {
            const QImage shot = Testing::shootScreen(kShots, name);
            *depth = shot.isNull() ? -1 : Testing::wideNotchDepth(shot);
            const bool still = *depth == last;
            last = *depth;
            return still && accept(*depth);
        },
        kShowMs);
}

TEST(SearchHotkeyEndToEnd, TwoControlTapsOpenTheNotchInSearchModeAndTwoMoreCloseIt)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display";
    Testing::AppHome home;
    ASSERT_TRUE(home.root.isValid());

    Testing::AppSession session;
    const QString why = session.start(home.environment(), QStringLiteral(QUILLMERE_APP_PATH), kStartMs);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    Testing::Child& app = session.app();

    // Away from the notch, so hovering does not open it.
    ASSERT_TRUE(Testing::xdotool({"mousemove", "100", "700"}));
    int depth = -1;
    ASSERT_TRUE(settles(
        "1-closed", [](int d) { return d < 60; }, &depth))
        << "closed depth " << depth;

    ASSERT_TRUE(Testing::xdotool({"key", "--delay", "80", "Control_L", "Control_L"}));
    ASSERT_TRUE(settles(
        "2-search", [](int d) { return d >= 100; }, &depth))
        << "the notch did not open for search, depth " << depth << "\n"
        << app.output().constData();

    // Typing another key between two taps breaks the pair: the notch stays open.
    ASSERT_TRUE(Testing::xdotool({"key", "--delay", "80", "Control_L", "Shift_L", "Control_L"}));
    ASSERT_TRUE(settles(
        "3-still-open", [](int d) { return d >= 100; }, &depth))
        << "depth " << depth;

    ASSERT_TRUE(Testing::xdotool({"key", "--delay", "80", "Control_R", "Control_R"}));
    ASSERT_TRUE(settles(
        "4-closed-again", [](int d) { return d < 60; }, &depth))
        << "the notch did not close, depth " << depth;
    EXPECT_TRUE(app.running()) << app.output().constData();
}

} // namespace
