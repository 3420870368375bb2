/*
 * Loads ClosedActivityView and the small indicators of the closed band into a window and checks
 * their sizes, texts, symbols and pixel colours against expected numbers. The band() helper builds
 * the starting properties for a notch or a pill, BandHarness loads the view with them, and the
 * tests then look up child items by name. Where something moves, an AnimationStepper advances the
 * animations until a condition holds or a time limit passes, and only then is the result checked.
 * Later states are reached by setting properties on the loaded root. Each test makes its own view,
 * so none depends on another having run.
 */
#include "Base/NotchToast.h"
#include "FakeClock.h"
#include "FakeSoundPlayer.h"
#include "Features/Agents/AgentStore.h"
#include "Features/Calendar/CalendarItem.h"
#include "Notch/BandWidths.h"
#include "Platform/TextMeasurer.h"
#include "TempPrefs.h"
#include "VideoFixture.h"
#include "ViewHarness.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMetaMethod>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

namespace {

using Testing::AnimationStepper;

// The closed band's views, in a window as wide as the band (pictures under shots/band).
struct BandHarness : Testing::ViewHarness {
    explicit BandHarness(QSize size = {420, 140}) : Testing::ViewHarness(size, QStringLiteral("band")) { }
};

// Measures text for the side widths, as BandWidths::toastEar needs a measurer. Sharing one between
// tests is fine because it is const and the tests only pass it on.
const Platform::QtTextMeasurer kMeasurer;
using Level = NotchToast::LevelKind;

// The colours here are what a grabbed pixel must look like, so translucent ones are given already
// blended over the black band: 0.95 × 210 is about 200, 0.48 × 255 about 122.
const QColor kDestructive(255, 0, 0);
const QColor kJoin(22, 200, 81); // 23, 210, 85 at 0.95 over black
const QColor kTimer(255, 139, 0);
const QColor kMuted(122, 122, 122); // white at 0.48 over black

// A closed band of the given style; the default cut-out is 185 × 32.
QVariantMap band(const QString& closed, bool notch, const QVariantMap& more = {})
{
    // These are starting values for a whole band: a pill has no cut-out to go round, so its base
    // is 120 wide instead of 185. Both styles share the height of 32.
    QVariantMap properties{{"closed", closed},
                           {"notchStyle", notch},
                           {"baseWidth", notch ? 185 : 120},
                           {"baseHeight", 32},
                           {"earWidth", 90}};
    // Inserting replaces a value that is already there, so the caller's entries win over the
    // defaults. Passing an earWidth of 42, for instance, takes the place of the 90 above.
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        properties.insert(it.key(), it.value());
    return properties;
}

// Used in trace messages and in picture names, so the notch and pill runs of one case do not write
// to the same file name.
QString styleName(bool notch)
{
    return notch ? QStringLiteral("notch") : QStringLiteral("pill");
}

// Runs every listed toast in both styles and compares its complete list of texts, so an extra
// label fails as well as a missing one. An empty list means the toast must show symbols or a bar
// and no words.
TEST(ClosedBandView, EveryToastShowsItsSides)
{
    // The file does not exist, so no picture can load and the capture case can look for the dark
    // 31, 31, 31 of the chip behind it. CaptureToastShowsThePicture covers files that do load.
    const QUrl shot = QUrl::fromLocalFile(QStringLiteral("/nonexistent/shot.png"));
    const struct {
        const char* name;
        NotchToast toast;
        QStringList texts;
        QColor colour; // a colour that must show somewhere in the band
    } cases[] = {
        {"battery", NotchToast::battery(7), {"Low Battery", "7%"}, kDestructive},
        {"charging", NotchToast::charging(64), {"Charging", "64%"}, kJoin},
        {"bluetooth", NotchToast::bluetooth("Buds", "airpodspro", true, 80), {}, kJoin},
        {"bluetooth-off", NotchToast::bluetooth("Buds", "airpodspro", false), {"Disconnected"}, kMuted},
        {"capslock", NotchToast::capsLock(true), {"On"}, kJoin},
        {"level", NotchToast::level(Level::volume, 0.5, false), {}, QColor(Qt::white)},
        {"network", NotchToast::network(false, true), {"Offline"}, kMuted},
        {"lowpower", NotchToast::lowPower(false), {"Low Power", "Off"}, kMuted},
        {"display", NotchToast::display("Studio Display", true), {"Studio Display"}, QColor(Qt::white)},
        {"silent", NotchToast::silent(true), {"Silent"}, kDestructive},
        {"capture", NotchToast::capture(shot, false), {"Saved"}, QColor(31, 31, 31)},
        {"unlocked", NotchToast::unlocked(), {"Unlocked"}, kMuted},
        {"charged", NotchToast::fullyCharged(), {"Charged", "100%"}, kJoin},
    };
    for (const bool notch : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + styleName(notch).toStdString());
            // Made before the view, so it is already in place when the view's animations start,
            // and destroyed after it. The other tests that step animations keep the same order.
            AnimationStepper stepper;
            BandHarness view;
            // The side width the manager measures for this toast; a pill as wide as the notch.
            const double ear = BandWidths::toastEar(c.toast, kMeasurer);
            // The measured side replaces the default of 90. With a fixed side, a change in the
            // measuring code could cut a toast's text without this test noticing.
            QVariantMap more{{"toast", QVariant::fromValue(c.toast)}, {"earWidth", ear}};
            if (!notch)
                more.insert("width", 120 + 2 * ear + 16);
            // The pill is given an explicit width here: the base of 120, two sides and 16 extra,
            // so sides of 50 make 236. The notch gets none and takes its own implicit width.
            QQuickItem* root = view.loadType("ClosedActivityView", band("toast", notch, more));
            ASSERT_TRUE(root) << view.errors().toStdString();
            // Glyphs with an entrance (the ring, the padlock) settle within a second.
            EXPECT_TRUE(stepper.stepUntil([&] { return view.shows(view.grab(), root, c.colour, 12); }, 3.0));
            // The colour can show up before an entrance has finished, so a little more time is
            // stepped before the picture is taken and the texts are read.
            stepper.step(0.4);
            view.grab(QStringLiteral("toast-%1-%2").arg(c.name, styleName(notch)));
            EXPECT_EQ(view.texts(), c.texts);
            // The leading content starts at the band's left edge, inside the insets.
            QQuickItem* leading = view.find(notch ? "closed-leading" : "leading");
            // The two styles name their leading item differently, so this also shows that the
            // right row was built. Without the assertion a missing item would be dereferenced on
            // the next line.
            ASSERT_TRUE(leading);
            EXPECT_GT(leading->width(), 0);
        }
    }
}

// Checks the sums behind the notch row. Each side is the ear less 6, but not below 0, and the full
// width is 185 + 2 × side + 2 × inset. An ear of 42 gives sides of 36 and 185 + 72 + 24 = 281;
// hovering adds 8 at both ends, making 297. An ear of 4 gives sides of 0 and 185 + 24 = 209.
TEST(ClosedBandView, NotchRowKeepsTheGapOverTheCutout)
{
    const struct {
        double ear;
        bool hovering;
        double width;
        double side;
    } cases[] = {{42, false, 281, 36}, {42, true, 297, 36}, {4, false, 209, 0}};
    for (const auto& c : cases) {
        BandHarness view({460, 100});
        QQuickItem* root = view.loadType("ClosedActivityView",
                                         band("toast", true,
                                              {{"earWidth", c.ear},
                                               {"hovering", c.hovering},
                                               {"toast", QVariant::fromValue(NotchToast::silent(true))}}));
        ASSERT_TRUE(root) << view.errors().toStdString();
        EXPECT_EQ(root->implicitWidth(), c.width) << c.ear;
        view.grab(QStringLiteral("geometry-ear%1%2").arg(c.ear).arg(c.hovering ? "-hover" : ""));
        QQuickItem* leading = view.find("closed-leading");
        QQuickItem* trailing = view.find("closed-trailing");
        // The distance from the band's edge to its content: 12 at rest and 20 while hovering. It
        // must match at both ends, or the row would no longer be centred on the cut-out.
        const double inset = (c.hovering ? 8 : 0) + 6 + 6;
        EXPECT_EQ(leading->mapToItem(root, QPointF()).x(), inset);
        // Maps the trailing item's right edge, not its origin, into the root. For the first case
        // it must land at 281 - 12 = 269.
        EXPECT_EQ(trailing->mapToItem(root, QPointF(trailing->width(), 0)).x(), c.width - inset);
        // The row holds both sides and the gap of 185 between them, so for sides of 36 it is 257
        // wide. If the gap shrank, content would slide under the cut-out.
        EXPECT_EQ(leading->parentItem()->width(), 2 * c.side + 185);
    }
}

// The same muted volume toast is laid out in two ways: with hudPanel the level sits in a row below
// the band, without it the symbol and bar sit in the band's sides.
TEST(ClosedBandView, LevelToastInBothHudStyles)
{
    for (const bool panel : {false, true}) {
        AnimationStepper stepper;
        BandHarness view;
        QQuickItem* root =
            view.loadType("ClosedActivityView",
                          band("toast", true,
                               {{"hudPanel", panel},
                                {"earWidth", 84},
                                {"toast", QVariant::fromValue(NotchToast::level(Level::volume, 0.8, true))}}));
        ASSERT_TRUE(root) << view.errors().toStdString();
        // One short step lets the first layout and bindings settle without playing any longer
        // animation to its end.
        stepper.step(0.02);
        const QImage image = view.grab(panel ? "toast-level-panel" : "toast-level-muted");
        QQuickItem* row = view.find("levelRow");
        // The row must be absent, not just hidden, when the panel style is off, since find would
        // otherwise return an item.
        EXPECT_EQ(row != nullptr, panel);
        EXPECT_EQ(view.find("toastLeading")->childItems().size() > 1, !panel); // only the repeater when empty
        if (panel) {
            EXPECT_EQ(row->height(), 48);
            // The row adds its height to the band's, 32 + 48 = 80, so whatever sizes itself by
            // implicitHeight makes room for it.
            EXPECT_EQ(root->implicitHeight(), 32 + 48);
            EXPECT_EQ(view.find("levelSymbol")->property("symbol").toString(), "speaker.slash.fill");
            // Muted: the bar shows only its faint track and the 6-point minimum fill.
            EXPECT_EQ(view.find("fill")->width(), 6);
        } else {
            // The track is the parent of the fill, so its size is read from there. It stays 60 × 6
            // whatever the level is, while the fill's width depends on the level.
            QQuickItem* fill = view.find("fill");
            EXPECT_EQ(fill->parentItem()->width(), 60);
            EXPECT_EQ(fill->parentItem()->height(), 6);
        }
    }
}

// Holding a volume key sends many level toasts in a row, and rebuilding the band for each would
// restart its entrance every time. Level to level must therefore keep the same item, while one
// battery toast following another still gets a new one.
TEST(ClosedBandView, SuccessiveLevelStepsKeepTheBandOthersReplaceIt)
{
    AnimationStepper stepper;
    BandHarness view;
    QQuickItem* root = view.loadType(
        "ClosedActivityView",
        band("toast", true, {{"toast", QVariant::fromValue(NotchToast::level(Level::volume, 0.2, false))}}));
    ASSERT_TRUE(root) << view.errors().toStdString();
    QQuickItem* first = view.find("band");
    root->setProperty("toast", QVariant::fromValue(NotchToast::level(Level::volume, 0.9, false)));
    // Comparing pointers tells an updated band from a rebuilt one that looks the same. The symbol
    // check after it makes sure the kept band did take the new level of 0.9.
    EXPECT_EQ(view.find("band"), first);
    EXPECT_EQ(view.find("symbol")->property("symbol").toString(), "speaker.wave.3.fill");

    root->setProperty("toast", QVariant::fromValue(NotchToast::battery(10)));
    QQuickItem* battery = view.find("band");
    EXPECT_NE(battery, first);
    root->setProperty("toast", QVariant::fromValue(NotchToast::battery(5)));
    // Both toasts are of the battery kind, so a band that was chosen by kind alone would be kept
    // here and this line would fail.
    EXPECT_NE(view.find("band"), battery);
    EXPECT_TRUE(view.textItem("5%"));
    // The new band fades in and settles.
    EXPECT_TRUE(stepper.stepUntil([&] { return view.find("band")->opacity() == 1.0; }, 3.0));
}

// Follows one swap from start to end: old and new band side by side, half-way, and the new one
// alone. It then goes back to idle, where a band leaves with nothing arriving.
TEST(ClosedBandView, ANewKindBlursTheOldBandOutAndTheNewOneIn)
{
    AnimationStepper stepper;
    BandHarness view;
    QQuickItem* root = view.loadType("ClosedActivityView",
                                     band("toast", true, {{"toast", QVariant::fromValue(NotchToast::battery(10))}}));
    ASSERT_TRUE(root) << view.errors().toStdString();
    ASSERT_TRUE(view.textItem("10%"));

    // Another kind: the battery band stays, as it was, while it leaves; the new one arrives.
    const QDateTime now = QDateTime::currentDateTime();
    // The timer data is set while the toast is still showing, and closed is switched last. The
    // timer band then has its end date and current time from the moment it is made, and 95 seconds
    // read as 1:35.
    root->setProperty("timers", QVariantList{QVariantMap{{"endDate", now.addSecs(95)}, {"total", 120.0}}});
    root->setProperty("timerNow", now);
    root->setProperty("closed", "timer");
    // From here the name band belongs to the arriving item and leavingBand to the old one. The
    // incoming pointer is kept for the rest of the swap, while the leaving one is looked up again
    // because it goes away.
    QQuickItem* incoming = view.find("band");
    QQuickItem* leaving = view.find("leavingBand");
    ASSERT_TRUE(incoming);
    ASSERT_TRUE(leaving) << "the old band is dropped at once";
    EXPECT_TRUE(view.textItem("10%")) << "the leaving band keeps its content";
    // The texts are read below the incoming band only, since the whole view still holds the old
    // band's 10% as well.
    EXPECT_EQ(view.texts(incoming), QStringList{"1:35"});
    // No time has been stepped since the switch, so the swap must be at its very start: the new
    // band nearly invisible and the old one nearly opaque.
    EXPECT_LT(incoming->opacity(), 0.1);
    EXPECT_GT(leaving->opacity(), 0.9);

    // Half-way both show, the new one growing in from its smaller size.
    EXPECT_TRUE(stepper.stepUntil([&] { return incoming->opacity() > 0.3 && incoming->opacity() < 0.7; }, 3.0));
    // Checked half-way on purpose, as the scale is 1 again once the swap is over and a missing
    // growth could not be told from a finished one.
    EXPECT_LT(incoming->scale(), 1.0);
    EXPECT_TRUE(view.find("leavingBand"));
    view.grab("band-swap-midway");
    // Then the old band is gone and the new one stands at full opacity and size.
    EXPECT_TRUE(stepper.stepUntil([&] { return !view.find("leavingBand"); }, 3.0));
    // Compared exactly, not nearly: a band that stopped at 0.99 would stay slightly transparent or
    // blurred by scaling.
    EXPECT_EQ(incoming->opacity(), 1.0);
    EXPECT_EQ(incoming->scale(), 1.0);
    EXPECT_FALSE(view.textItem("10%"));

    // Back to idle: the band leaves the same way and nothing replaces it.
    root->setProperty("closed", "idle");
    EXPECT_FALSE(view.find("band"));
    EXPECT_TRUE(view.find("leavingBand"));
    EXPECT_TRUE(stepper.stepUntil([&] { return !view.find("leavingBand"); }, 3.0));
    // The width falls to 0 only when checked after the leaving band has gone, so an idle band ends
    // up taking no room.
    EXPECT_EQ(root->implicitWidth(), 0);
}

// The same swap as above but with blurs off, where opacity is the one thing allowed to change.
// Scale and blur radius must keep their resting values in both bands.
TEST(ClosedBandView, UnderTheOpenPanelANewBandOnlyFades)
{
    AnimationStepper stepper;
    BandHarness view;
    QQuickItem* root =
        view.loadType("ClosedActivityView",
                      band("toast", true, {{"toast", QVariant::fromValue(NotchToast::battery(10))}, {"blurs", false}}));
    ASSERT_TRUE(root) << view.errors().toStdString();
    const QDateTime now = QDateTime::currentDateTime();
    root->setProperty("timers", QVariantList{QVariantMap{{"endDate", now.addSecs(95)}, {"total", 120.0}}});
    root->setProperty("timerNow", now);
    root->setProperty("closed", "timer");
    QQuickItem* incoming = view.find("band");
    ASSERT_TRUE(incoming);
    ASSERT_TRUE(view.find("leavingBand"));
    EXPECT_TRUE(stepper.stepUntil([&] { return incoming->opacity() > 0.3 && incoming->opacity() < 0.7; }, 3.0));
    // Looked at while the opacity is between 0.3 and 0.7, the stretch in which the blurring swap
    // has a scale below 1. At either end of the fade this check would prove little.
    for (QQuickItem* band : {incoming, view.find("leavingBand")}) {
        ASSERT_TRUE(band);
        EXPECT_EQ(band->scale(), 1.0);
        EXPECT_EQ(band->property("blurRadius").toDouble(), 0.0);
    }
    EXPECT_TRUE(stepper.stepUntil([&] { return !view.find("leavingBand"); }, 3.0));
    EXPECT_EQ(incoming->opacity(), 1.0);
}

// A name wider than its side must be shortened, not widen the band. The label gets 136 of the 150
// given to the ear, and the item still holds the complete name, which is how textItem finds it.
TEST(ClosedBandView, LongNamesAreCutInTheMiddle)
{
    BandHarness view({560, 100});
    const QString name = QStringLiteral("The Very Long Display Name Of The Studio");
    QQuickItem* root = view.loadType(
        "ClosedActivityView",
        band("toast", true, {{"earWidth", 150}, {"toast", QVariant::fromValue(NotchToast::display(name, true))}}));
    ASSERT_TRUE(root) << view.errors().toStdString();
    view.grab("toast-display-long");
    QQuickItem* label = view.textItem(name);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->width(), 136);
    // The width alone would also fit a clipped label, so the text must report that it was
    // shortened.
    EXPECT_TRUE(label->property("truncated").toBool());
}

// The base and ear widths are still set to their usual values, so this shows that idle overrides
// them: no width is asked for and not one pixel is lit.
TEST(ClosedBandView, IdleDrawsNothing)
{
    for (const bool notch : {true, false}) {
        BandHarness view;
        QQuickItem* root = view.loadType("ClosedActivityView", band("idle", notch));
        ASSERT_TRUE(root) << view.errors().toStdString();
        EXPECT_EQ(root->implicitWidth(), 0);
        EXPECT_EQ(Testing::ViewHarness::litPixels(view.grab("idle-" + styleName(notch))), 0);
    }
}

// Covers a running, a ringing and an empty timer band. With several timers the one that ends first
// is shown: of 30 and 10 seconds left, the band reads 0:10.
TEST(ClosedBandView, Timers)
{
    Testing::FakeClock clock;
    const QDateTime now = clock.now();
    const QVariantList timers{
        QVariantMap{{"endDate", now.addSecs(30)}, {"total", 60.0}},
        QVariantMap{{"endDate", now.addSecs(10)}, {"total", 40.0}},
    };
    const struct {
        const char* name;
        QVariantList timers;
        bool ringing;
        QStringList texts;
    } cases[] = {
        {"running", timers, false, {"0:10"}},
        {"ringing", timers, true, {"Done"}},
        {"none", {}, false, {}},
    };
    for (const bool notch : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            AnimationStepper stepper;
            BandHarness view;
            // The template argument names the interface, so the view finds the fake under
            // Platform::Clock and not under its own type.
            view.provide<Platform::Clock>(clock);
            QQuickItem* root = view.loadType(
                "ClosedActivityView",
                band("timer", notch,
                     {{"earWidth", 62}, {"timers", c.timers}, {"timerRinging", c.ringing}, {"timerNow", now}}));
            ASSERT_TRUE(root) << view.errors().toStdString();
            const QImage image = view.grab(QStringLiteral("timer-%1-%2").arg(c.name, styleName(notch)));
            EXPECT_EQ(view.texts(), c.texts);
            // The guard is needed because first() must not be called on an empty list, which the
            // case without timers has.
            if (!c.texts.isEmpty()) {
                EXPECT_TRUE(view.shows(image, view.textItem(c.texts.first()), kTimer, 30));
            }
            EXPECT_EQ(view.find("bell") != nullptr, c.ringing);
            QQuickItem* ring = view.find("countdownRing");
            // Ring and bell exclude each other: ringing replaces the countdown, and without timers
            // neither is made.
            EXPECT_EQ(ring != nullptr, !c.ringing && !c.timers.isEmpty());
            if (ring) {
                // The share left of the timer that ends first, 10 of 40 seconds. The other timer
                // would give 30 of 60, or 0.5, so this also catches a ring that follows the wrong
                // one.
                EXPECT_DOUBLE_EQ(ring->property("remaining").toDouble(), 0.25);
                EXPECT_EQ(ring->width(), 18);
                // The arc starts at twelve o'clock in the timer colour.
                EXPECT_TRUE(view.shows(image, ring, kTimer, 30));

                // Digits measured as "0", as the manager measures the side; the next second
                // rolls the changed digits in, counting down.
                QQuickItem* text = view.find("timerText");
                ASSERT_TRUE(text);
                // If the view and the measurer disagreed, the side would be too narrow for its
                // text or leave a gap, so both must give the same width for 0:10.
                EXPECT_DOUBLE_EQ(text->implicitWidth(),
                                 Platform::QtTextMeasurer().width("0:10", BandWidths::timerStyle()));
                EXPECT_TRUE(text->property("countsDown").toBool());
                QObject* roll = text->property("roll").value<QObject*>();
                ASSERT_TRUE(roll);
                root->setProperty("timerNow", now.addSecs(1));
                // One second later 9 seconds are left. The generation is 1 after a single change
                // of text, so a roll that started twice would pass 1 or never be seen there.
                EXPECT_TRUE(stepper.stepUntil([&] { return roll->property("generation").toInt() == 1; }, 3.0));
                EXPECT_EQ(text->property("text").toString(), "0:09");
            }
            if (c.timers.isEmpty() && !c.ringing) {
                EXPECT_EQ(Testing::ViewHarness::litPixels(image), 0);
            }
        }
    }
}

// Captures are checked with real files, a still image and a short clip. Each is filled with one
// colour, so any part of the thumbnail can be compared with it.
TEST(ClosedBandView, CaptureToastShowsThePicture)
{
    QTemporaryDir dir;
    const QColor green(20, 200, 60);
    const QColor red(230, 20, 20);
    const QString shot = dir.filePath("shot.png");
    QImage picture(200, 120, QImage::Format_RGB32);
    picture.fill(green);
    ASSERT_TRUE(picture.save(shot));
    const QString clip = dir.filePath("clip.mov");
    QString error;
    ASSERT_TRUE(Testing::writeVideo(clip, {64, 32}, red, red, 0, &error)) << error.toStdString();

    const struct {
        const char* name;
        QString path;
        bool video;
        QColor colour;
    } cases[] = {{"image", shot, false, green}, {"video", clip, true, red}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NotchToast toast = NotchToast::capture(QUrl::fromLocalFile(c.path), c.video);
        AnimationStepper stepper;
        BandHarness view;
        QQuickItem* root = view.loadType(
            "ClosedActivityView",
            band("toast", true,
                 {{"toast", QVariant::fromValue(toast)}, {"earWidth", BandWidths::toastEar(toast, kMeasurer)}}));
        ASSERT_TRUE(root) << view.errors().toStdString();
        QQuickItem* thumb = view.find("captureThumb");
        ASSERT_TRUE(thumb);
        EXPECT_EQ(thumb->width(), 36);
        EXPECT_EQ(thumb->height(), 24);
        // The picture is read on a worker thread; its fade-in then runs on animation time.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // The wait lets the event loop run so the worker's result can arrive, while each
                // try also advances the animations by a frame. Without the step the picture could
                // load and yet never fade in.
                stepper.step(0.016);
                return view.shows(view.grab(), thumb, c.colour, 30);
            },
            10000));
        stepper.step(0.4);
        const QImage image = view.grab(QStringLiteral("toast-capture-%1").arg(c.name));
        // The picture fills the middle; the chip colour is gone.
        EXPECT_TRUE(Testing::near(view.pixel(image, thumb, {18, 12}), c.colour, 30));
    }
}

// An image of a single colour keeps its colour when scaled or cropped, so a test can compare a
// drawn pixel with pixel 0, 0 of the source.
QImage solid(QColor colour, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// The tile's shape depends on the kind of media: square for music, wide for video and tall for a
// movie. The music case without artwork must keep the same square and show a dark placeholder.
TEST(ClosedBandView, MusicWithAndWithoutArtwork)
{
    const struct {
        const char* name;
        QVariant artwork;
        const char* kind;
        QSizeF tile;
    } cases[] = {
        {"artwork", QVariant::fromValue(solid(QColor(200, 40, 160), {64, 64})), "music", {26, 26}},
        {"placeholder", QVariant(), "music", {26, 26}},
        {"video", QVariant::fromValue(solid(QColor(40, 90, 220), {160, 90})), "video", {36, 20}},
        {"movie", QVariant::fromValue(solid(QColor(40, 200, 90), {60, 90})), "movie", {18, 26}},
    };
    for (const bool notch : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            AnimationStepper stepper;
            BandHarness view;
            QVariantMap more{{"mediaKind", c.kind}, {"playing", true},
                             {"audioLive", true},   {"audioLevels", QVariantList{0.0, 0.5, 1.0, 0.0, 0.0, 0.0}},
                             {"tintEnabled", true}, {"musicTint", QColor(255, 200, 0)}};
            // With no artwork the property is left out altogether, so the view runs on its own
            // default and not on an invalid value passed in.
            if (c.artwork.isValid())
                more.insert("artwork", c.artwork);
            QQuickItem* root = view.loadType("ClosedActivityView", band("music", notch, more));
            ASSERT_TRUE(root) << view.errors().toStdString();
            // Live levels 0, 0.5, 1 give bars of 2, 9 and 16, reached within 0.05 s.
            EXPECT_TRUE(stepper.stepUntil([&] { return view.find("bar2")->height() == 16; }, 2.0));
            // The heights follow 2 + 14 × level, so 0.5 gives 9. Silence still leaves a bar of 2,
            // which keeps the row visible.
            EXPECT_EQ(view.find("bar1")->height(), 9);
            EXPECT_EQ(view.find("bar0")->height(), 2);
            const QImage image = view.grab(QStringLiteral("music-%1-%2").arg(c.name, styleName(notch)));
            QQuickItem* tile = view.find("artwork");
            EXPECT_EQ(tile->size(), c.tile);
            // Away from the placeholder's note symbol.
            const QColor centre = view.pixel(image, tile, {4, tile->height() / 2});
            if (c.artwork.isValid())
                EXPECT_TRUE(Testing::near(centre, c.artwork.value<QImage>().pixelColor(0, 0), 8))
                    << centre.name().toStdString();
            else
                EXPECT_TRUE(Testing::near(centre, QColor(20, 20, 20), 8)) << centre.name().toStdString();
            // The bars take the music tint.
            QQuickItem* bars = view.find("equalizer");
            EXPECT_TRUE(view.shows(image, bars, QColor(255, 200, 0), 20));
        }
    }
}

// Finds a signal by name at run time, because signals such as dismiss are not members of
// QQuickItem that C++ could point to. Inherited methods are searched too, the first match wins,
// and an unknown name gives an invalid QMetaMethod.
QMetaMethod signal(QObject* object, const char* name)
{
    const QMetaObject* meta = object->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        if (meta->method(i).methodType() == QMetaMethod::Signal && meta->method(i).name() == name)
            return meta->method(i);
    }
    return {};
}

// The item has a location in both variants, so the link must take precedence when it is there. It
// lasts 90 × 60 = 5400 seconds, which the view shows as 1hr 30m.
CalendarItem meeting(const QDateTime& start, bool link)
{
    CalendarItem item;
    item.id = QStringLiteral("m1");
    item.title = QStringLiteral("Design review with the whole team");
    item.start = start;
    item.end = start.addSecs(90 * 60);
    item.color = QColor(90, 160, 255);
    item.location = QStringLiteral("Room 4");
    item.calendarTitle = QStringLiteral("Work");
    if (link)
        item.meetingURL = QUrl(QStringLiteral("https://meet.example.com/abc"));
    return item;
}

// Checks an upcoming event with and without a meeting link. The link decides the place text, its
// symbol and whether the join and camera buttons are visible; dismissing is possible in both.
TEST(ClosedBandView, EventGlance)
{
    const QDateTime now(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    for (const bool notch : {true, false}) {
        for (const bool link : {true, false}) {
            SCOPED_TRACE(link ? "link" : "no link");
            AnimationStepper stepper;
            BandHarness view({520, 140});
            QQuickItem* root = view.loadType("ClosedActivityView",
                                             band("event", notch,
                                                  {{"hasEvent", true},
                                                   {"now", now},
                                                   {"width", 440},
                                                   {"event", QVariant::fromValue(meeting(now.addSecs(61), link))}}));
            ASSERT_TRUE(root) << view.errors().toStdString();
            stepper.step(0.02);
            const QImage image = view.grab(QStringLiteral("event-%1-%2").arg(link ? "link" : "room", styleName(notch)));
            // The event starts in 61 seconds, just over a minute, and the band rounds up to 2 min.
            // Rounding down would say 1 min.
            EXPECT_TRUE(view.textItem("2 min"));
            EXPECT_TRUE(view.textItem(link ? "meet.example.com" : "Room 4"));
            EXPECT_TRUE(view.textItem("1hr 30m"));
            EXPECT_EQ(view.find("placeSymbol")->property("symbol").toString(), link ? "video" : "mappin");
            EXPECT_EQ(view.find("joinButton")->isVisible(), link);
            EXPECT_EQ(view.find("cameraButton")->isVisible(), link);
            EXPECT_TRUE(view.find("dismissButton")->isVisible());
            EXPECT_TRUE(view.shows(image, view.find("colorBar"), QColor(90, 160, 255), 10));
            if (link) {
                EXPECT_TRUE(view.shows(image, view.find("joinButton"), kJoin, 12));
            }

            // The buttons hand their actions to the root view.
            QSignalSpy dismissed(root, signal(root, "dismiss"));
            QSignalSpy joined(root, signal(root, "join"));
            // Emits the button's own signal directly, so this tests the wiring from button to root
            // without depending on where the button lies or on mouse handling.
            QMetaObject::invokeMethod(view.find("dismissButton"), "clicked");
            EXPECT_EQ(dismissed.size(), 1);
            if (link) {
                QMetaObject::invokeMethod(view.find("joinButton"), "clicked");
                EXPECT_EQ(joined.size(), 1);
            }
        }
    }
}

// When closed is event but no item is given, the band falls back to a plain calendar symbol: no
// glance is built and no text is shown.
TEST(ClosedBandView, EventWithoutAnItemShowsAWhiteCalendar)
{
    BandHarness view;
    QQuickItem* root = view.loadType("ClosedActivityView", band("event", true, {{"hasEvent", false}}));
    ASSERT_TRUE(root) << view.errors().toStdString();
    const QImage image = view.grab("event-none-notch");
    EXPECT_TRUE(view.texts().isEmpty());
    EXPECT_FALSE(view.find("eventGlance"));
    EXPECT_TRUE(view.shows(image, view.find("calendarSymbol"), Qt::white, 10));
}

} // namespace

namespace {

// Live levels are used only while playing. When playback stops, or when motion is reduced and
// there are no live levels, the bars take one fixed pattern; otherwise they keep moving on their
// own.
TEST(BandIndicators, EqualizerModes)
{
    const QVariantList levels{0.0, 0.5, 1.0, 0.0, 0.0, 0.0};
    const struct {
        const char* name;
        // The stopped case keeps live on and passes the same levels, so its fixed pattern shows
        // that playing is what counts.
        bool playing;
        bool live;
        bool reduceMotion;
        QList<double> heights; // empty: the moving idle pattern
    } cases[] = {
        {"live", true, true, false, {2, 9, 16, 2, 2, 2}},
        {"stopped", false, true, false, {16, 7, 11, 14, 3, 13}},
        {"still", true, false, true, {16, 7, 11, 14, 3, 13}},
        {"idle", true, false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Testing::FakeClock clock;
        AnimationStepper stepper(&clock);
        BandHarness view({60, 40});
        view.provide<Platform::Clock>(clock);
        QQuickItem* bars = view.loadType(
            "EqualizerBars",
            {{"levels", levels}, {"playing", c.playing}, {"live", c.live}, {"reduceMotion", c.reduceMotion}});
        ASSERT_TRUE(bars) << view.errors().toStdString();
        EXPECT_EQ(bars->size(), QSizeF(17, 16));
        // Reads all six bars afresh on each call, so the stepping conditions below see the current
        // heights and not a copy from the start.
        auto heights = [&] {
            QList<double> out;
            for (int i = 0; i < 6; ++i)
                out.append(view.find(QStringLiteral("bar%1").arg(i))->height());
            return out;
        };
        if (!c.heights.isEmpty()) {
            EXPECT_TRUE(stepper.stepUntil([&] { return heights() == c.heights; }, 2.0)) << heights().at(0);
        } else {
            const QList<double> first = heights();
            // The idle pattern has no fixed heights to compare with, so it is enough that the bars
            // leave the ones they started with.
            EXPECT_TRUE(stepper.stepUntil([&] { return heights() != first; }, 2.0));
        }
        view.grab(QStringLiteral("equalizer-%1").arg(c.name));
    }
}

} // namespace

namespace {

// Covers the battery, the level ring and the padlock. The battery's fill is 25 × level kept
// between 4 and 25: 0.07 would give 1.75 and becomes 4, 0.5 gives 12.5, and 1.2 would give 30 and
// becomes 25.
TEST(BandIndicators, ToastGlyphs)
{
    const struct {
        double level;
        bool charging;
        double fill;
    } batteries[] = {{0.07, false, 4}, {0.5, true, 12.5}, {1.2, false, 25}};
    for (const auto& c : batteries) {
        BandHarness view({60, 30});
        QQuickItem* glyph =
            view.loadType("BatteryGlyph", {{"level", c.level}, {"charging", c.charging}, {"color", QColor(Qt::red)}});
        ASSERT_TRUE(glyph) << view.errors().toStdString();
        EXPECT_EQ(glyph->width(), 28.5);
        EXPECT_EQ(view.find("charge")->width(), c.fill);
        EXPECT_EQ(view.find("bolt")->isVisible(), c.charging);
    }

    // The ring starts empty and fills to its level within 0.75 s.
    AnimationStepper stepper;
    BandHarness ring({40, 40});
    QQuickItem* levelRing = ring.loadType("LevelRing", {{"level", 0.12}, {"width", 22}, {"height", 22}});
    ASSERT_TRUE(levelRing) << ring.errors().toStdString();
    // Read before any step, so it proves the ring starts from 0 and does not appear already
    // filled.
    EXPECT_EQ(levelRing->property("shown").toDouble(), 0);
    EXPECT_TRUE(stepper.stepUntil([&] { return levelRing->property("shown").toDouble() == 0.12; }, 3.0));
    EXPECT_TRUE(ring.shows(ring.grab("levelring-12"), levelRing, QColor(255, 0, 0), 10));

    // The padlock opens 0.3 s after it comes on screen.
    BandHarness lock({40, 40});
    QQuickItem* unlock = lock.loadType("UnlockGlyph");
    ASSERT_TRUE(unlock) << lock.errors().toStdString();
    EXPECT_FALSE(unlock->property("open").toBool());
    EXPECT_TRUE(stepper.stepUntil([&] { return lock.find("openGlyph")->opacity() > 0.99; }, 3.0));
    lock.grab("unlock-open");
}

// The hand's angle is 360 × (remaining - 1): 0.75 gives -90 and 0 gives -360. The value is not
// limited to a full turn, so 1.2 gives 72.
TEST(BandIndicators, CountdownRingHand)
{
    const std::pair<double, double> cases[] = {{0.75, -90}, {1.2, 72}, {0.0, -360}};
    for (const auto& [remaining, angle] : cases) {
        BandHarness view({40, 40});
        QQuickItem* ring = view.loadType("CountdownRing", {{"remaining", remaining}, {"width", 18}, {"height", 18}});
        ASSERT_TRUE(ring) << view.errors().toStdString();
        // The rotation is not a visual item, so it is looked up as a QObject child of the ring.
        QObject* rotation = ring->findChild<QObject*>("handRotation");
        ASSERT_TRUE(rotation);
        EXPECT_NEAR(rotation->property("angle").toDouble(), angle, 1e-9) << remaining;
        view.grab(QStringLiteral("countdown-%1").arg(remaining));
    }
}

} // namespace

namespace {

// The agent side contents come from the agent glance views.
TEST(ClosedBandView, AgentWaitingAndWorking)
{
    const struct {
        const char* name;
        QStringList steps;
        const char* line;
    } cases[] = {
        {"working", {"start", "progress"}, "Edit: /Users/you/quillmere/Sources/SettingsView.qml"},
        {"waiting", {"start", "permission"}, "Allow Bash?"},
    };
    for (const bool notch : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // The store is built on the clock, sounds and preferences, and the view gets a plain
            // pointer to the store. Declared in this order, the view is destroyed first and
            // nothing it uses goes away before it.
            Testing::FakeClock clock;
            Testing::FakeSoundPlayer sounds;
            Testing::TempPrefs prefs;
            AgentStore agents(clock, sounds, prefs.prefs);
            // The steps run in order before the view loads, so the band meets a session that is
            // already working or waiting for permission.
            for (const QString& step : c.steps)
                agents.simulate(step);
            AnimationStepper stepper;
            BandHarness view({460, 100});
            view.provide<Platform::Clock>(clock);
            // The widths follow from an ear of 120: the notch takes 185 + 240 + 12 = 437 and the
            // pill 120 + 240 + 16 = 376.
            QQuickItem* root = view.loadType(
                "ClosedActivityView",
                band("agent", notch,
                     {{"earWidth", 120}, {"agents", QVariant::fromValue(&agents)}, {"width", notch ? 437 : 376}}));
            ASSERT_TRUE(root) << view.errors().toStdString();
            QQuickItem* glance = view.find("agentGlance");
            ASSERT_TRUE(glance);
            EXPECT_EQ(glance->property("status").toInt(), 1); // Loader.Ready
            EXPECT_TRUE(stepper.stepUntil([&] { return view.textItem(c.line) != nullptr; }, 2.0))
                << view.texts().join('|').toStdString();
            stepper.step(0.3);
            view.grab(QStringLiteral("agent-%1-%2").arg(c.name, styleName(notch)));
            // The line ends at the outer edge of its side and takes the width offered.
            QQuickItem* status = view.find("agentStatus");
            // The right edge lies 12 inside a notch band, the same inset as for toasts, and 8
            // inside a pill, half of its 16 extra.
            EXPECT_EQ(status->mapToItem(root, QPointF(status->width(), 0)).x(), root->width() - (notch ? 12 : 8));
            if (notch)
                EXPECT_EQ(status->width(), 114);
            else
                EXPECT_GT(status->width(), 150);
        }
    }
}

} // namespace
