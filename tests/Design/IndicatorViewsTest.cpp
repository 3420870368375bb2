/*
 * Tests the page dots, the progress ring and the shimmering text, both as plain rules and as drawn
 * pixels. The view tests load a piece of QML into a harness, grab its picture and probe chosen
 * points, while the rule tests call the Indicators functions with no view at all. Time is driven
 * by hand: a stepper moves the dots' animation and a fake clock moves the shimmer, so a test can
 * stop partway through a movement. The last test compares the shimmer band pixel for pixel with a
 * reference sweep painted here.
 */
#include "Design/Design.h"
#include "Design/Indicators.h"
#include "Design/ShimmerBand.h"

#include "FakeClock.h"
#include "ViewHarness.h"

#include <QLinearGradient>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Testing::near;
using Testing::ViewHarness;

// The opaque colour a translucent one gives on a black background: each channel is scaled by alpha
// and nothing is added, since black contributes 0.
QColor over_black(const QColor& c)
{
    return QColor::fromRgbF(c.redF() * c.alphaF(), c.greenF() * c.alphaF(), c.blueF() * c.alphaF());
}

// One state of the row. The widths are those of the dots themselves; the items that hold them are
// 4 wider.
struct DotsCase {
    const char* what;
    const char* current;
    QStringList attention;
    // expected width and colour of the music, timers and agents dots
    double widths[3];
    QColor colors[3];
};

class PageDotsView : public ::testing::TestWithParam<DotsCase> { };

// Reads each dot twice, as the item's geometry and as the colour at its centre, while adding up
// the width the whole row should have.
TEST_P(PageDotsView, DrawsEachDot)
{
    const DotsCase& c = GetParam();
    ViewHarness view({120, 40});
    QQuickItem* root = view.load("PageDots { x: 10; y: 9 }",
                                 {{"pages", QStringList{"music", "timers", "agents"}},
                                  {"current", QString::fromLatin1(c.current)},
                                  {"attention", c.attention}});
    ASSERT_TRUE(root) << qPrintable(view.errors());
    const QImage image = view.grab(QStringLiteral("PageDots-%1").arg(QString::fromLatin1(c.what)));
    const char* pages[] = {"music", "timers", "agents"};
    double expectedRow = 0;
    for (int i = 0; i < 3; ++i) {
        QQuickItem* dot = view.find(QStringLiteral("dot-%1").arg(QLatin1String(pages[i])));
        ASSERT_TRUE(dot);
        EXPECT_EQ(dot->width(), c.widths[i] + 4) << c.what << " " << pages[i];
        EXPECT_EQ(dot->height(), 22.0);
        // The row sits at (10, 9), so the dot's centre is mapped to the scene before the picture
        // is read; 11 is half the height of 22.
        const QColor seen = ViewHarness::pixel(image, dot->mapToScene(QPointF(dot->width() / 2, 11)));
        EXPECT_TRUE(near(seen, c.colors[i])) << c.what << " " << pages[i] << " " << qPrintable(seen.name());
        expectedRow += c.widths[i] + 4;
    }
    // The last dot's extra 4 is not part of the row: widths 16, 6 and 6 give 20 + 10 + 10 = 40, so
    // 36 is expected.
    EXPECT_EQ(root->implicitWidth(), expectedRow - 4);
}

const QColor kWhite(Qt::white);
const QColor kAmber = DS::Accent::attention.color();
const QColor kIdle = DS::N::dotIdle.color();

// The cases fix the order of precedence: current beats attention, attention beats idle. A current
// page that isn't in the row, here "files", widens no dot.
INSTANTIATE_TEST_SUITE_P(
    Dots, PageDotsView,
    ::testing::Values(DotsCase{"current-and-attention", "music", {"agents"}, {16, 6, 6}, {kWhite, kIdle, kAmber}},
                      DotsCase{"current-wins-over-attention", "agents", {"agents"}, {6, 6, 16}, {kIdle, kIdle, kWhite}},
                      DotsCase{"current-not-shown", "files", {}, {6, 6, 6}, {kIdle, kIdle, kIdle}}),
    [](const auto& info) {
        // Test names can't contain hyphens, so the labels used for the pictures are translated.
        return std::string(info.param.what) == "current-and-attention"      ? "CurrentAndAttention"
            : std::string(info.param.what) == "current-wins-over-attention" ? "CurrentWins"
                                                                            : "CurrentNotShown";
    });

TEST(PageDotsView, ClickSelectsPageAndCurrentChangeAnimates)
{
    Testing::AnimationStepper stepper;
    ViewHarness view({120, 40});
    QQuickItem* root = view.load("PageDots { x: 10; y: 9 }",
                                 {{"pages", QStringList{"music", "timers"}}, {"current", QStringLiteral("music")}});
    ASSERT_TRUE(root) << qPrintable(view.errors());
    QSignalSpy selected(root, SIGNAL(select(QString)));
    QQuickItem* timers = view.find("dot-timers");
    // (1, 2) is near the item's corner, so the area around the dot has to take clicks too.
    QTest::mouseClick(view.window(), Qt::LeftButton, {}, timers->mapToScene(QPointF(1, 2)).toPoint());
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.at(0).at(0).toString(), QStringLiteral("timers"));

    // The test changes the current page itself; the click above is checked for its signal alone.
    root->setProperty("current", QStringLiteral("timers"));
    // Partway, the item must be between its idle width, 6 + 4 = 10, and its current width, 16 + 4
    // = 20. The long second step lets the animation finish.
    stepper.step(0.1);
    EXPECT_GT(timers->width(), 10.0);
    EXPECT_LT(timers->width(), 20.0);
    stepper.step(2.0);
    EXPECT_EQ(timers->width(), 20.0);
}

TEST(PageDotsRules, NamesAndColours)
{
    EXPECT_EQ(Indicators::pageName("stats"), QStringLiteral("System"));
    EXPECT_EQ(Indicators::pageName("mirror"), QStringLiteral("Camera"));
    EXPECT_EQ(Indicators::pageName("timers"), QStringLiteral("Timer"));
    EXPECT_EQ(Indicators::dotColor("agents", "agents", {"agents"}), QColor(Qt::white));
}

// Which quarter points of the ring show the arc's colour rather than the track's.
struct RingCase {
    const char* name;
    double progress;
    bool topLit, rightLit, bottomLit, leftLit;
};

class ProgressRingView : public ::testing::TestWithParam<RingCase> { };

TEST_P(ProgressRingView, DrawsArcFromTheTopClockwise)
{
    const RingCase& c = GetParam();
    ViewHarness view({60, 60});
    QQuickItem* root =
        view.load("ProgressRing { x: 10; y: 10; width: 40; height: 40; lineWidth: 4; color: \"#ff3030\" }",
                  {{"progress", c.progress}});
    ASSERT_TRUE(root) << qPrintable(view.errors());
    const QImage image = view.grab(QStringLiteral("ProgressRing-%1").arg(QLatin1String(c.name)));
    const QColor arc(0xff, 0x30, 0x30);
    // The track is the arc's colour at 0.22 over black: red falls from 255 to about 56, far
    // outside the tolerance of 12 used below.
    const QColor track = over_black(DesignTokens::withOpacity(arc, 0.22));
    // The stroke is centred on the frame's circle: radius 20 about (30, 30).
    const struct {
        QPoint at;
        bool lit;
    } probes[] = {{{30, 10}, c.topLit}, {{50, 30}, c.rightLit}, {{30, 50}, c.bottomLit}, {{10, 30}, c.leftLit}};
    for (const auto& p : probes) {
        const QColor seen = image.pixelColor(p.at);
        EXPECT_TRUE(near(seen, p.lit ? arc : track, 12))
            << c.name << " at " << p.at.x() << "," << p.at.y() << " saw " << qPrintable(seen.name());
    }
}

// Zero and negative progress still light the top, because the fraction never goes below 0.001. At
// a half, the bottom point is the very end of the arc and counts as lit.
INSTANTIATE_TEST_SUITE_P(Ring, ProgressRingView,
                         ::testing::Values(RingCase{"zero", 0.0, true, false, false, false},
                                           RingCase{"negative", -0.5, true, false, false, false},
                                           RingCase{"half", 0.5, true, true, true, false},
                                           RingCase{"over", 1.5, true, true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProgressRingRules, FractionIsLimited)
{
    EXPECT_EQ(Indicators::ringFraction(0.0), 0.001);
    EXPECT_EQ(Indicators::ringFraction(-3.0), 0.001);
    EXPECT_EQ(Indicators::ringFraction(1.5), 1.0);
    EXPECT_EQ(Indicators::ringFraction(0.25), 0.25);
}

TEST(ShimmerRules, PhaseAndBand)
{
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    // The phase grows by 0.55 a second from the reference and wraps at 1: after two seconds 1.10
    // becomes 0.10.
    EXPECT_NEAR(Indicators::shimmerPhase(reference), 0.0, 1e-9);
    EXPECT_NEAR(Indicators::shimmerPhase(reference.addMSecs(1000)), 0.55, 1e-9);
    EXPECT_NEAR(Indicators::shimmerPhase(reference.addMSecs(2000)), 0.10, 1e-9);
    // Fully left of a 100-wide text at phase 0, fully right at phase 1.
    EXPECT_DOUBLE_EQ(Indicators::shimmerOffset(100, 0), -60);
    // At both ends the band is clear of the text, so the jump from phase 1 back to 0 isn't seen.
    EXPECT_DOUBLE_EQ(Indicators::shimmerOffset(100, 1), 100);
}

TEST(ShimmerTextView, InactiveIsPlainTextWithoutTimeline)
{
    // Declared before the view and so destroyed after it: the view never outlives the clock it was
    // given.
    Testing::FakeClock clock;
    ViewHarness view({200, 40});
    view.provide<Platform::Clock>(clock);
    QQuickItem* root = view.load("ShimmerText { x: 10; y: 10; text: \"Thinking\"; active: false }");
    ASSERT_TRUE(root) << qPrintable(view.errors());
    EXPECT_EQ(root->findChild<ShimmerBand*>(), nullptr);
    // Text that doesn't shimmer must leave no timer waiting on the clock.
    EXPECT_EQ(clock.pending(), 0);
    QQuickItem* base = view.find("base");
    ASSERT_TRUE(base);
    EXPECT_EQ(base->opacity(), 1.0);
    view.grab(QStringLiteral("ShimmerText-inactive"));
}

TEST(ShimmerTextView, ActiveSweepsWithTheClockAndStopsUnderReduceMotion)
{
    // Starts at the reference moment, where the phase is 0, so one second later it should be 0.55.
    Testing::FakeClock clock(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
    ViewHarness view({200, 40});
    view.provide<Platform::Clock>(clock);
    QQuickItem* root =
        view.load("ShimmerText { x: 10; y: 10; text: \"Reading files\"; active: true; reduceMotion: false }");
    ASSERT_TRUE(root) << qPrintable(view.errors());
    auto* band = root->findChild<ShimmerBand*>();
    ASSERT_TRUE(band);
    EXPECT_TRUE(band->isTicking());
    clock.advance(1.0);
    // The tolerance of 0.02 is about 36 ms of sweep, room for a last tick that came slightly
    // before the full second.
    EXPECT_NEAR(band->phase(), 0.55, 0.02);
    view.grab(QStringLiteral("ShimmerText-active"));

    root->setProperty("reduceMotion", true);
    // Deferred deletions wait for their event; delivering it here removes the band without running
    // an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(root->findChild<ShimmerBand*>(), nullptr);
    EXPECT_EQ(clock.pending(), 0);
}

// The band's sweep drawn the plain way, text laid out by drawText, as the band drew it
// before it kept its text shaped between frames.
QImage sweepByDrawText(const QString& text, const QFont& font, QSize size, double phase)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetricsF metrics(font);
    const double w = metrics.horizontalAdvance(text);
    // Measured from the start of the text, not from the image's edge; x is added when the gradient
    // is placed.
    const double left = Indicators::shimmerOffset(w, phase);
    const double x = (size.width() - w) / 2.0;
    // Beyond its ends a gradient continues its end colours, here transparent, so letters outside
    // the band don't show. At phase 1 it starts at x + w, just past the text.
    QLinearGradient gradient(QPointF(x + left, 0), QPointF(x + left + w * Indicators::kShimmerBandWidth, 0));
    gradient.setColorAt(0.0, QColor(255, 255, 255, 0));
    gradient.setColorAt(0.5, QColor(255, 255, 255, 255));
    gradient.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(QPen(QBrush(gradient), 0));
    // drawText takes the baseline, so the ascent is added to the top of the vertically centred
    // line.
    painter.drawText(QPointF(x, (size.height() - metrics.height()) / 2.0 + metrics.ascent()), text);
    return image;
}

TEST(ShimmerTextView, BandDrawsWhatDrawTextDrawsThroughChangesOfTextAndFont)
{
    Testing::FakeClock clock(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
    ViewHarness view({240, 40});
    view.provide<Platform::Clock>(clock);
    auto* band = qobject_cast<ShimmerBand*>(view.load("ShimmerBand { width: 171; height: 23; running: true }"));
    ASSERT_TRUE(band) << qPrintable(view.errors());
    QFont medium(QStringLiteral("Inter"));
    medium.setPixelSize(14);
    medium.setWeight(QFont::Medium);
    medium.setLetterSpacing(QFont::AbsoluteSpacing, -0.42);
    QFont large(QStringLiteral("Inter"));
    large.setPixelSize(17);

    // One band goes through the cases in turn, so text kept from an earlier case would show. The
    // text changes alone, then the font alone, then come accents, and last right-to-left letters
    // among Latin ones with the first font again.
    const struct {
        QString text;
        QFont font;
    } cases[] = {
        {QStringLiteral("Thinking"), medium},
        {QStringLiteral("Reading files"), medium},
        {QStringLiteral("Reading files"), large},
        {QStringLiteral("Écrit à côté"), large},
        {QStringLiteral("abc \u0645\u0631\u062d\u0628\u0627 def"), medium},
    };
    for (const auto& c : cases) {
        band->setText(c.text);
        band->setFont(c.font);
        bool crossed = false;
        for (int step = 0; step < 4; ++step) {
            // Each step moves the phase by about 0.25 (0.45 * 0.55), so four steps cover nearly
            // one whole sweep.
            clock.advance(0.45);
            QImage drawn(band->size().toSize(), QImage::Format_ARGB32_Premultiplied);
            drawn.fill(Qt::transparent);
            {
                // The inner scope ends the painter before the image is read.
                QPainter painter(&drawn);
                painter.setRenderHint(QPainter::Antialiasing);
                band->paint(&painter);
            }
            // Uses the phase the band reports rather than one worked out from the clock, so the
            // timing of ticks can't cause a difference.
            const QImage expected = sweepByDrawText(c.text, c.font, drawn.size(), band->phase());
            EXPECT_EQ(drawn, expected) << c.text.toStdString() << " at phase " << band->phase();
            QImage blank(drawn.size(), drawn.format());
            blank.fill(Qt::transparent);
            // Two blank images would also be equal; this remembers whether any step had visible
            // text.
            crossed = crossed || expected != blank;
        }
        // The band crossed the text at some step: the comparison was of something drawn.
        EXPECT_TRUE(crossed) << c.text.toStdString();
    }
}

} // namespace
