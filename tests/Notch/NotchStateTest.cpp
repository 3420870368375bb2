#include "App/Prefs.h"
#include "Notch/NotchState.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

using Style = NotchState::Style;
using Closed = NotchState::Closed;

const QSizeF kCutout(185, 32);
const QSizeF kPill(120, 32);

// Each test starts from the default preferences the rules read.
class NotchStateTest : public ::testing::Test {
protected:
    void SetUp() override { resetPrefs(); }
    void TearDown() override { resetPrefs(); }
    static void resetPrefs()
    {
        Prefs::shared().setPages(NotchPages::allCases());
        Prefs::shared().setHudStyle(QStringLiteral("compact"));
    }
    static QList<NotchPage> firstPages(int n) { return NotchPages::allCases().mid(0, n); }
};

std::unique_ptr<NotchState> makeState(Style style, QSizeF base)
{
    return std::make_unique<NotchState>(style, base, 1, style == Style::Pill ? 4 : 0);
}

// --- pages -----------------------------------------------------------------------------------

TEST_F(NotchStateTest, GoFollowsTheCaseOrderAndSetsTheDirectionFirst)
{
    auto s = makeState(Style::Notch, kCutout);
    std::vector<std::pair<double, NotchPage>> seen; // direction as seen by page observers
    QObject::connect(s.get(), &NotchState::pageChanged, [&] { seen.emplace_back(s->pageDirection(), s->page()); });
    QSignalSpy directions(s.get(), &NotchState::pageDirectionChanged);

    s->go(NotchPage::Music); // the current page: nothing at all
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(directions.count(), 0);

    s->go(NotchPage::Stats);
    s->go(NotchPage::Music);
    s->go(NotchPage::Mirror);
    const std::vector<std::pair<double, NotchPage>> want{
        {1.0, NotchPage::Stats}, {-1.0, NotchPage::Music}, {1.0, NotchPage::Mirror}};
    EXPECT_EQ(seen, want);
}

TEST_F(NotchStateTest, StepFollowsTheGivenOrder)
{
    auto s = makeState(Style::Pill, kPill);
    const QList<NotchPage> pages{NotchPage::Stats, NotchPage::Music};
    s->go(NotchPage::Stats);

    EXPECT_TRUE(s->canStep(1, pages));
    EXPECT_FALSE(s->canStep(-1, pages));
    EXPECT_FALSE(s->canStep(2, pages));
    s->step(1, pages);
    EXPECT_EQ(s->page(), NotchPage::Music);
    EXPECT_EQ(s->pageDirection(), 1.0); // forward in the list, although backward in case order

    s->step(1, pages); // past the end: nothing
    EXPECT_EQ(s->page(), NotchPage::Music);

    // A page missing from the list can step nowhere.
    s->go(NotchPage::Files);
    QSignalSpy changes(s.get(), &NotchState::pageChanged);
    EXPECT_FALSE(s->canStep(1, pages));
    EXPECT_FALSE(s->canStep(-1, pages));
    s->step(-1, pages);
    EXPECT_EQ(changes.count(), 0);
}

// --- closed band -----------------------------------------------------------------------------

struct ClosedCase {
    const char* name;
    Style style;
    QSizeF base;
    Closed closed;
    bool hovering = false;
    QString toastKind = {};
    std::optional<double> earOverride = {};
    QString mediaKind = QStringLiteral("music");
    QString hudStyle = QStringLiteral("compact");
    double ear;
    QSizeF size;
    bool hudPanel = false;
};

class ClosedBand : public NotchStateTest, public ::testing::WithParamInterface<ClosedCase> {};

TEST_P(ClosedBand, EarAndSize)
{
    const ClosedCase& c = GetParam();
    Prefs::shared().setHudStyle(c.hudStyle);
    auto s = makeState(c.style, c.base);
    s->setClosed(c.closed);
    s->setHovering(c.hovering);
    s->setToastKind(c.toastKind);
    s->setEarOverride(c.earOverride);
    s->setMediaKind(c.mediaKind);
    EXPECT_EQ(s->earWidth(), c.ear);
    EXPECT_EQ(s->closedSize(), c.size);
    EXPECT_EQ(s->hudPanel(), c.hudPanel);
}

const QString kLevel = QStringLiteral("level");
const QString kPanel = QStringLiteral("panel");

INSTANTIATE_TEST_SUITE_P(
    NotchState, ClosedBand,
    ::testing::Values(
        ClosedCase{"notchIdle", Style::Notch, kCutout, Closed::Idle, false, {}, {}, QStringLiteral("music"), QStringLiteral("compact"), 0, {197, 32}},
        ClosedCase{"notchIdleHovered", Style::Notch, kCutout, Closed::Idle, true, {}, {}, QStringLiteral("music"), QStringLiteral("compact"), 0, {213, 35}},
        ClosedCase{"pillIdle", Style::Pill, kPill, Closed::Idle, false, {}, {}, QStringLiteral("music"), QStringLiteral("compact"), 0, {120, 32}},
        ClosedCase{"pillIdleHoveredLiftsTwo", Style::Pill, kPill, Closed::Idle, true, {}, {}, QStringLiteral("music"), QStringLiteral("compact"), 0, {136, 34}},
        ClosedCase{"pillAgent", Style::Pill, kPill, Closed::Agent, false, {}, {}, QStringLiteral("music"), QStringLiteral("compact"), 110, {248, 32}},
        ClosedCase{"pillAgentHovered", Style::Pill, kPill, Closed::Agent, true, {}, {}, QStringLiteral("music"), QStringLiteral("compact"), 110, {264, 35}},
        ClosedCase{"notchAgent", Style::Notch, kCutout, Closed::Agent, false, {}, {}, QStringLiteral("music"), QStringLiteral("compact"), 99, {395, 32}},
        ClosedCase{"notchMusicVideo", Style::Notch, kCutout, Closed::Music, false, {}, {}, QStringLiteral("video"), QStringLiteral("compact"), 52, {301, 32}},
        ClosedCase{"pillMusicMovieHasNoBonus", Style::Pill, kPill, Closed::Music, false, {}, {}, QStringLiteral("movie"), QStringLiteral("compact"), 40, {150, 32}},
        ClosedCase{"pillTimer", Style::Pill, kPill, Closed::Timer, false, {}, {}, QStringLiteral("music"), QStringLiteral("compact"), 40, {150, 32}},
        ClosedCase{"notchEventAddsTheCard", Style::Notch, kCutout, Closed::Event, false, {}, {}, QStringLiteral("music"), QStringLiteral("compact"), 70, {337, 92}},
        ClosedCase{"pillEventHovered", Style::Pill, kPill, Closed::Event, true, {}, {}, QStringLiteral("music"), QStringLiteral("compact"), 70, {376, 95}},
        ClosedCase{"notchLevelPanel", Style::Notch, kCutout, Closed::Toast, false, kLevel, {}, QStringLiteral("music"), kPanel, 64, {472, 80}, true},
        ClosedCase{"pillLevelPanelHovered", Style::Pill, kPill, Closed::Toast, true, kLevel, {}, QStringLiteral("music"), kPanel, 64, {476, 83}, true},
        ClosedCase{"notchLevelCompact", Style::Notch, kCutout, Closed::Toast, false, kLevel, {}, QStringLiteral("music"), QStringLiteral("Panel"), 64, {325, 32}},
        ClosedCase{"batteryToastNotPanel", Style::Notch, kCutout, Closed::Toast, false, QStringLiteral("battery"), {}, QStringLiteral("music"), kPanel, 56, {309, 32}},
        ClosedCase{"pillUnlocked", Style::Pill, kPill, Closed::Toast, false, QStringLiteral("unlocked"), {}, QStringLiteral("music"), QStringLiteral("compact"), 76, {180, 32}},
        ClosedCase{"pillOtherToast", Style::Pill, kPill, Closed::Toast, false, QStringLiteral("capsLock"), {}, QStringLiteral("music"), QStringLiteral("compact"), 90, {208, 32}},
        ClosedCase{"toastKindMissing", Style::Notch, kCutout, Closed::Toast, false, {}, {}, QStringLiteral("music"), QStringLiteral("compact"), 90, {377, 32}},
        ClosedCase{"overrideIgnoredForMusic", Style::Notch, kCutout, Closed::Music, false, {}, 55.0, QStringLiteral("music"), QStringLiteral("compact"), 42, {281, 32}},
        ClosedCase{"overrideIgnoredForIdle", Style::Notch, kCutout, Closed::Idle, false, {}, 55.0, QStringLiteral("music"), QStringLiteral("compact"), 0, {197, 32}},
        ClosedCase{"overrideUsedForTimer", Style::Notch, kCutout, Closed::Timer, false, {}, 55.0, QStringLiteral("music"), QStringLiteral("compact"), 55, {307, 32}},
        ClosedCase{"overrideUsedForAgentPill", Style::Pill, kPill, Closed::Agent, false, {}, 20.0, QStringLiteral("music"), QStringLiteral("compact"), 20, {150, 32}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- open panel ------------------------------------------------------------------------------

struct OpenCase {
    const char* name;
    Style style;
    QSizeF base;
    NotchPage page;
    QSizeF size;
    std::function<void(NotchState&)> setup = {};
    int pageCount = 8;
};

class OpenPanel : public NotchStateTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenPanel, OpenSize)
{
    const OpenCase& c = GetParam();
    Prefs::shared().setPages(firstPages(c.pageCount));
    auto s = makeState(c.style, c.base);
    s->go(c.page);
    if (c.setup)
        c.setup(*s);
    EXPECT_EQ(s->openSize(), c.size);
}

auto presets(int n) { return [n](NotchState& s) { s.setWindowPresetCount(n); }; }
auto searching(double height) { return [height](NotchState& s) { s.setSearching(true); s.setSearchHeight(height); }; }
const auto kLyrics = [](NotchState& s) { s.setLyricsOpen(true); };
const auto kTimerRunning = [](NotchState& s) { s.setTimerRunning(true); };
const auto kSnap = [](NotchState& s) { s.setSnapActive(true); };

INSTANTIATE_TEST_SUITE_P(
    NotchState, OpenPanel,
    ::testing::Values(
        OpenCase{"pillMusic", Style::Pill, kPill, NotchPage::Music, {460, 230}},
        OpenCase{"pillMusicLyrics", Style::Pill, kPill, NotchPage::Music, {602, 240}, kLyrics},
        OpenCase{"notchMusic", Style::Notch, kCutout, NotchPage::Music, {488, 230}},
        OpenCase{"notchTallCutoutGrowsTheBody", Style::Notch, {185, 44}, NotchPage::Music, {488, 234}},
        OpenCase{"pillTimerRunning", Style::Pill, kPill, NotchPage::Timers, {392, 116}, kTimerRunning},
        OpenCase{"notchTimerRunningSixPages", Style::Notch, kCutout, NotchPage::Timers, {420, 116}, kTimerRunning, 6},
        OpenCase{"notchTimerRunningEightPagesHitsTheMinimum", Style::Notch, kCutout, NotchPage::Timers, {441, 116}, kTimerRunning, 8},
        OpenCase{"pillTimers", Style::Pill, kPill, NotchPage::Timers, {602, 219}},
        OpenCase{"windowsNoPresets", Style::Pill, kPill, NotchPage::Windows, {460, 196}, presets(0)},
        OpenCase{"windowsFourPresets", Style::Pill, kPill, NotchPage::Windows, {460, 196}, presets(4)},
        OpenCase{"windowsFivePresets", Style::Pill, kPill, NotchPage::Windows, {550, 196}, presets(5)},
        OpenCase{"windowsSixPresets", Style::Pill, kPill, NotchPage::Windows, {652, 196}, presets(6)},
        OpenCase{"windowsNinePresetsHeld", Style::Notch, kCutout, NotchPage::Windows, {680, 196}, presets(9)},
        OpenCase{"pillStats", Style::Pill, kPill, NotchPage::Stats, {602, 176}},
        OpenCase{"notchCalendar", Style::Notch, kCutout, NotchPage::Calendar, {630, 240}},
        OpenCase{"notchSearching", Style::Notch, {185, 38}, NotchPage::Music, {630, 112}, searching(112)},
        OpenCase{"notchSearchingTallCutout", Style::Notch, {185, 44}, NotchPage::Music, {630, 116}, searching(112)},
        OpenCase{"notchSearchingWideCutout", Style::Notch, {400, 32}, NotchPage::Music, {668, 90}, searching(90)},
        OpenCase{"pillSearching", Style::Pill, kPill, NotchPage::Agents, {602, 140}, searching(140)},
        OpenCase{"pillSnap", Style::Pill, kPill, NotchPage::Music, {652, 150}, kSnap},
        OpenCase{"notchSnap", Style::Notch, kCutout, NotchPage::Music, {680, 150}, kSnap},
        OpenCase{"notchSnapTallCutout", Style::Notch, {185, 44}, NotchPage::Music, {680, 154}, kSnap},
        OpenCase{"searchingWinsOverSnap", Style::Pill, kPill, NotchPage::Music, {602, 112},
                 [](NotchState& s) { s.setSnapActive(true); s.setSearching(true); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NotchStateTest, MinBodyWidthGrowsWithThePages)
{
    struct Case { Style style; QSizeF base; int pages; double width; };
    const Case cases[] = {
        {Style::Pill, kPill, 0, 212},     // an empty list counts one page
        {Style::Pill, kPill, 1, 212},
        {Style::Notch, kCutout, 6, 381},
        {Style::Pill, kPill, 7, 224},
        {Style::Notch, kCutout, 8, 413},
    };
    for (const Case& c : cases) {
        Prefs::shared().setPages(firstPages(c.pages));
        EXPECT_EQ(makeState(c.style, c.base)->minBodyWidth(), c.width) << c.pages << " pages";
    }
}

TEST_F(NotchStateTest, InsetsPerPage)
{
    auto s = makeState(Style::Notch, kCutout);
    const std::pair<NotchPage, NotchInsets> plain[] = {
        {NotchPage::Music, {20, 20, 20, 20}},   {NotchPage::Timers, {8, 20, 20, 20}},
        {NotchPage::Calendar, {2, 20, 12, 12}}, {NotchPage::Agents, {8, 20, 20, 20}},
        {NotchPage::Files, {8, 12, 12, 12}},    {NotchPage::Windows, {8, 12, 12, 12}},
        {NotchPage::Stats, {8, 12, 12, 12}},    {NotchPage::Mirror, {8, 12, 12, 12}},
    };
    for (const auto& [page, insets] : plain)
        EXPECT_EQ(s->insets(page), insets) << NotchPages::toString(page).toStdString();
    s->setLyricsOpen(true);
    s->setTimerRunning(true);
    EXPECT_EQ(s->insets(NotchPage::Music), (NotchInsets{12, 20, 16, 16}));
    EXPECT_EQ(s->insets(NotchPage::Timers), (NotchInsets{12, 12, 12, 12}));
}

// --- open header -----------------------------------------------------------------------------

TEST_F(NotchStateTest, HeaderLaysOutAroundTheCutout)
{
    struct Case { const char* name; Style style; QSizeF base; std::function<void(NotchState&)> setup; double gap, side, height; };
    const Case cases[] = {
        {"notch630", Style::Notch, {185, 38}, searching(112), 185, 188.5, 40},
        {"pill602", Style::Pill, kPill, searching(112), 16, 273, 40},
        {"notchTallCutout", Style::Notch, {185, 44}, {}, 185, 117.5, 44},
        {"notchShortCutout", Style::Notch, kCutout, {}, 185, 117.5, 40},
        {"pillTallBase", Style::Pill, {120, 50}, {}, 16, 202, 40},
        {"negativeSideIsZero", Style::Notch, {700, 32}, kSnap, 700, 0, 40},
    };
    for (const Case& c : cases) {
        auto s = makeState(c.style, c.base);
        if (c.setup)
            c.setup(*s);
        EXPECT_EQ(s->bandGap(), c.gap) << c.name;
        EXPECT_EQ(s->bandSideWidth(), c.side) << c.name;
        EXPECT_EQ(s->bandHeight(), c.height) << c.name;
    }
}

// --- notifications ---------------------------------------------------------------------------

TEST_F(NotchStateTest, SettersNotifyOnlyOnChangeAndSizesFollowTheirInputs)
{
    auto s = makeState(Style::Notch, kCutout);
    QSignalSpy hovering(s.get(), &NotchState::hoveringChanged);
    QSignalSpy sizes(s.get(), &NotchState::sizesChanged);
    s->setHovering(true);
    s->setHovering(true);
    EXPECT_EQ(hovering.count(), 1);
    EXPECT_EQ(sizes.count(), 1);

    s->setAppeared(true); // not an input of any size
    EXPECT_EQ(sizes.count(), 1);

    Prefs::shared().setHudStyle(kPanel);
    Prefs::shared().setPages({NotchPage::Music});
    EXPECT_EQ(sizes.count(), 3);
}

TEST(NotchStateNames, RawStrings)
{
    EXPECT_EQ(NotchState::toString(NotchState::Style::Pill), QStringLiteral("pill"));
    EXPECT_EQ(NotchState::styleFromString(QStringLiteral("notch")), NotchState::Style::Notch);
    EXPECT_EQ(NotchState::styleFromString(QStringLiteral("Notch")), std::nullopt);
    const QStringList names{"idle", "music", "timer", "agent", "event", "toast"};
    for (const QString& name : names)
        EXPECT_EQ(NotchState::toString(NotchState::closedFromString(name).value()), name);
}

} // namespace
