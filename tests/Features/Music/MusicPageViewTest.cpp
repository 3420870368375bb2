#include "Features/Music/AudioLevels.h"
#include "Features/Music/LyricsStore.h"
#include "Features/Music/MusicController.h"

#include "FakeClock.h"
#include "FakeWebServer.h"
#include "ItemTree.h"
#include "Platform/QtWebClient.h"
#include "Platform/ReduceMotion.h"
#include "Platform/WebServices.h"
#include "ViewHarness.h"

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <mutex>

using NotchCore::MediaItem;
using NotchCore::NowPlaying::Candidate;

namespace {

constexpr int kWaitMs = 5000;
constexpr QSize kPage{460, 230};
// The page inside the notch's padding, on the notch's black.
constexpr int kInset = 20;

class Sources final : public NowPlayingSources {
public:
    NowPlayingPoll read(double) const override
    {
        std::lock_guard lock(mutex);
        return poll;
    }

    void show(const MediaItem& item)
    {
        std::lock_guard lock(mutex);
        poll = {};
        poll.candidates.push_back(Candidate{item, false});
        poll.running = {item.bundleID};
        poll.names = {{item.bundleID, "Radio Player"}};
        // A player on the bus: read whole every time, never kept on show once it is gone.
        poll.scripted = {item.bundleID};
    }

    mutable std::mutex mutex;
    NowPlayingPoll poll;
};

bool shown(QQuickItem* item)
{
    for (QQuickItem* i = item; i; i = i->parentItem())
        if (!i->isVisible() || i->opacity() <= 0)
            return false;
    return item != nullptr;
}

// The opacity an item is drawn with: its own times its parents'.
double drawnOpacity(const QQuickItem* item)
{
    double opacity = 1;
    for (const QQuickItem* i = item; i; i = i->parentItem())
        opacity *= i->isVisible() ? i->opacity() : 0;
    return opacity;
}

class MusicPageView : public ::testing::Test {
protected:
    MusicPageView() : MusicPageView(false) { }
    explicit MusicPageView(bool reduced) : reduced(Testing::fixedReduceMotion(reduced))
    {
        view.provide<Platform::Clock>(clock);
        view.provide(*this->reduced);
        view.provide(music);
        view.provide(lyrics);
        view.provide(levels);
        page = view.load("Rectangle {\n  color: \"black\"; width: 460; height: 230\n"
                         "  property alias notch: notch\n"
                         "  QtObject { id: notch; property bool lyricsOpen: false }\n"
                         "  MusicPage { objectName: \"page\"; x: 20; y: 20; width: 420; height: 190; "
                         "notchState: notch }\n}");
    }

    QQuickItem* find(const QString& name) const { return Testing::findItem(page, name); }
    QList<QQuickItem*> findAll(const QString& name) const
    {
        QList<QQuickItem*> out;
        Testing::collectItems(page, name, out);
        return out;
    }
    void click(QQuickItem* item, QPointF local)
    {
        QTest::mouseClick(view.window(), Qt::LeftButton, {}, view.mapped(item, local).toPoint());
    }
    // Where lyric line `index` stands in the list, as a fraction of its height (its own 30 %
    // point). The column places its rows when the window renders: read after a grab.
    double lineHeightFraction(int index) const
    {
        QQuickItem* list = find(QStringLiteral("lyricLines"));
        QQuickItem* line = find(QStringLiteral("line%1").arg(index));
        const double top = line->mapToItem(list, QPointF(0, 0)).y();
        return (top + 0.3 * line->height()) / list->height();
    }
    bool visible(const QString& name) const { return shown(find(name)); }
    QObject* notch() const { return page->property("notch").value<QObject*>(); }

    // The demo item of `kind`, held at 42 s so the times and the lyrics stand still.
    void showDemo(MediaKind kind)
    {
        music.setMockKind(kind);
        music.setMockEnabled(true);
        if (music.isPlaying())
            music.playPause();
        music.seek(42);
        stepper.step(1.0);
    }

    // Waits for the page's half-second refresh to show `text`.
    bool showsText(const QString& text)
    {
        return stepper.stepUntil([&] { return view.texts(page).contains(text); });
    }

    // Reads the sources until `done` holds after a poll that began after this call (a poll
    // already out may still bring the last item).
    template <typename Done> bool pollUntil(Done done)
    {
        QSignalSpy polled(&music, &MusicController::polled);
        return QTest::qWaitFor(
            [&] {
                if (!polled.isEmpty() && !music.polling() && done())
                    return true;
                if (!music.polling())
                    clock.advance(MusicController::kPollSeconds);
                return false;
            },
            kWaitMs);
    }

    // Shows an item read from the sources, as a poll would.
    void showItem(const MediaItem& item)
    {
        music.setMockEnabled(false);
        sources.show(item);
        ASSERT_TRUE(pollUntil(
            [&] { return music.title() == QString::fromStdString(item.title) && music.live() == item.live; }));
        stepper.step(1.0);
    }

    QSize size(const QString& name) const
    {
        QQuickItem* item = find(name);
        return item ? QSize(qRound(item->width()), qRound(item->height())) : QSize();
    }

    std::unique_ptr<Platform::ReduceMotion> reduced;
    Testing::FakeClock clock;
    Sources sources;
    MusicController music{clock, MusicController::Wires{&sources, nullptr, nullptr, nullptr}};
    Testing::FakeWebServer server{clock};
    Platform::QtWebClient web{clock};
    Platform::WebServices services = Platform::WebServices::under(server.baseUrl());
    LyricsStore lyrics{web, services};
    AudioLevels levels{nullptr};
    // The views go first, before the objects they show.
    Testing::ViewHarness view{kPage, QStringLiteral("music")};
    Testing::AnimationStepper stepper{&clock};
    QQuickItem* page = nullptr;
};

class ReducedMotionMusicPage : public MusicPageView {
protected:
    ReducedMotionMusicPage() : MusicPageView(true) { }
};

} // namespace

TEST_F(MusicPageView, EachKindOfItemShowsItsArtworkTimelineAndButtons)
{
    ASSERT_NE(page, nullptr) << view.errors().toStdString();
    struct Case {
        const char* shot;
        MediaKind kind;
        QSize artwork;
        bool lyricsButton;
    };
    const Case cases[] = {
        {"music", MediaKind::music, {150, 150}, true},
        {"video", MediaKind::video, {176, 99}, false},
        {"movie", MediaKind::movie, {100, 150}, false},
    };
    for (const Case& c : cases) {
        showDemo(c.kind);
        if (c.kind == MediaKind::music) {
            ASSERT_TRUE(showsText(QStringLiteral("0:42"))) << view.texts(page).join('|').toStdString();
        }
        const QImage shot = view.grab(QString::fromLatin1(c.shot));
        EXPECT_EQ(size("pageArtwork"), c.artwork) << c.shot;
        EXPECT_EQ(visible("lyrics"), c.lyricsButton) << c.shot;
        EXPECT_EQ(visible("soundOutput"), !c.lyricsButton) << c.shot;
        EXPECT_TRUE(visible("playPause")) << c.shot;
        EXPECT_FALSE(visible("nothingPlaying")) << c.shot;
        const QStringList texts = view.texts(page);
        EXPECT_TRUE(texts.contains(music.title())) << c.shot;
        EXPECT_TRUE(texts.contains(music.artist())) << c.shot;
        // The demo's artwork is drawn: its area is lit, most of it well away from black.
        const QRect art = Testing::ViewHarness::area(find("pageArtwork"));
        EXPECT_GT(Testing::ViewHarness::litPixels(shot.copy(art)), art.width() * art.height() * 3 / 4) << c.shot;
        // The demo's videos have no length: the row names the player instead of a timeline.
        EXPECT_EQ(visible("timeline"), c.kind == MediaKind::music) << c.shot;
        EXPECT_EQ(visible("liveRow"), c.kind != MediaKind::music) << c.shot;
        EXPECT_FALSE(visible("liveBadge")) << c.shot;
        if (c.kind != MediaKind::music) {
            EXPECT_TRUE(texts.contains(QStringLiteral("Mock"))) << c.shot;
            continue;
        }
        // The left time shows the position, the right one the length.
        EXPECT_TRUE(texts.contains(QStringLiteral("3:34"))) << texts.join('|').toStdString();
        // The progress bar is white up to the position and the track dim after it.
        QQuickItem* bar = find("scrubber");
        const double fraction = 42 / music.duration();
        EXPECT_GT(view.pixel(shot, bar, {bar->width() * fraction * 0.5, 3}).lightness(), 200);
        EXPECT_LT(view.pixel(shot, bar, {bar->width() * (fraction + 1) / 2, 3}).lightness(), 80);
    }
}

TEST_F(MusicPageView, ALiveStreamShowsTheLiveRowAndNothingShowsThePlaceholder)
{
    ASSERT_NE(page, nullptr) << view.errors().toStdString();
    MediaItem stream;
    stream.bundleID = "radio";
    stream.title = "Morning Show";
    stream.artist = "Radio";
    stream.kind = NotchCore::MediaKind::video;
    stream.live = true;
    stream.playing = true;
    showItem(stream);
    const QImage live = view.grab(QStringLiteral("live"));
    EXPECT_TRUE(visible("liveRow"));
    EXPECT_TRUE(visible("liveBadge"));
    EXPECT_FALSE(visible("timeline"));
    EXPECT_TRUE(view.texts(page).contains(QStringLiteral("LIVE")));
    EXPECT_TRUE(view.texts(page).contains(QStringLiteral("Radio Player")));
    EXPECT_GT(Testing::ViewHarness::count(live, Testing::ViewHarness::area(find("liveBadge")), QColor(255, 0, 0), 40),
              20);
    // No artwork: the card with the kind's symbol.
    EXPECT_EQ(size("pageArtwork"), QSize(176, 99));

    // Without the live flag the row keeps only the player's name.
    stream.live = false;
    showItem(stream);
    EXPECT_TRUE(visible("liveRow"));
    EXPECT_FALSE(visible("liveBadge"));

    {
        std::lock_guard lock(sources.mutex);
        sources.poll = {};
    }
    ASSERT_TRUE(pollUntil([&] { return !music.hasTrack(); }));
    stepper.step(0.5);
    const QImage nothing = view.grab(QStringLiteral("nothing"));
    EXPECT_TRUE(visible("nothingPlaying"));
    EXPECT_FALSE(visible("transport"));
    EXPECT_TRUE(view.texts(page).contains(QStringLiteral("Nothing playing")));
    EXPECT_TRUE(view.texts(page).contains(QStringLiteral("Play music or a video in any app or browser.")));
    EXPECT_GT(Testing::ViewHarness::litPixels(nothing), 100);
}

TEST_F(MusicPageView, TheLyricsButtonOpensThePanelWhichFollowsTheDemoTrack)
{
    ASSERT_NE(page, nullptr) << view.errors().toStdString();
    showDemo(MediaKind::music);
    EXPECT_EQ(lyrics.state(), LyricsStore::State::idle) << "nothing is asked while the panel is closed";

    QQuickItem* button = find("lyrics");
    ASSERT_TRUE(shown(button));
    QTest::mouseClick(view.window(), Qt::LeftButton, {}, view.mapped(button, {10, 10}).toPoint());
    stepper.step(1.0);
    EXPECT_TRUE(notch()->property("lyricsOpen").toBool());
    EXPECT_EQ(lyrics.state(), LyricsStore::State::synced);
    EXPECT_TRUE(server.requests().isEmpty()) << "the demo's lyrics are built in";
    EXPECT_FALSE(visible("controls"));
    ASSERT_TRUE(visible("lyricsPanel"));

    // At 42 s the first line (38 s) is current: large and bright, the others dimmed.
    ASSERT_TRUE(stepper.stepUntil([&] { return find("line0") && find("line0")->property("isCurrent").toBool(); }));
    stepper.step(1.0);
    view.grab(QStringLiteral("lyrics-first-line"));
    EXPECT_EQ(find("line0")->property("font").value<QFont>().pixelSize(), 24);
    EXPECT_DOUBLE_EQ(find("line1")->opacity(), 0.6);

    // Seeking to the fourth line makes it current; lines three away fade to 0.2.
    music.seek(51.5);
    ASSERT_TRUE(stepper.stepUntil([&] { return find("line3")->property("isCurrent").toBool(); }));
    // A quarter second on, both springs are still under way: the list scrolls, and the old
    // line has not yet faded all the way.
    const QObject* scroll = find("lyricsPanel")->findChild<QObject*>("scrollMotion");
    ASSERT_NE(scroll, nullptr);
    stepper.step(0.25);
    EXPECT_TRUE(scroll->property("running").toBool());
    EXPECT_GT(find("line0")->opacity(), 0.21);
    stepper.step(1.0);
    const QImage shot = view.grab(QStringLiteral("lyrics-fourth-line"));
    EXPECT_FALSE(scroll->property("running").toBool());
    EXPECT_NEAR(lineHeightFraction(3), 0.3, 0.02) << "the current line rests at 30 % of the height";
    EXPECT_FALSE(find("line0")->property("isCurrent").toBool());
    EXPECT_DOUBLE_EQ(find("line0")->opacity(), 0.2);
    EXPECT_DOUBLE_EQ(find("line2")->opacity(), 0.6);
    // The current line's text is bright white on the card.
    QQuickItem* current = find("line3");
    EXPECT_GT(Testing::ViewHarness::brightest(shot, Testing::ViewHarness::area(current)), 230);

    // Tapping a line seeks there.
    QQuickItem* line4 = find("line4");
    ASSERT_TRUE(QRect({}, kPage).contains(view.mapped(line4, {10, 10}).toPoint()));
    QTest::mouseClick(view.window(), Qt::LeftButton, {}, view.mapped(line4, {10, 10}).toPoint());
    EXPECT_NEAR(music.position(), 56.0, 0.5);

    // The close button hides the panel; a new title while closed asks for nothing.
    QQuickItem* close = find("closeLyrics");
    QTest::mouseClick(view.window(), Qt::LeftButton, {}, view.mapped(close, {11, 11}).toPoint());
    stepper.step(1.0);
    EXPECT_FALSE(notch()->property("lyricsOpen").toBool());
    EXPECT_TRUE(visible("controls"));
}

TEST_F(MusicPageView, ANewTitleBlursInOverTheLastOne)
{
    ASSERT_NE(page, nullptr) << view.errors().toStdString();
    MediaItem first;
    first.bundleID = "radio";
    first.title = "Glass Harbour";
    first.artist = "Nadia Fell";
    first.duration = 200;
    first.playing = true;
    showItem(first);
    EXPECT_EQ(findAll("trackTitle").size(), 1);

    MediaItem second = first;
    second.title = "Paper Lanterns";
    second.artist = "Ode Quartet";
    second.kind = NotchCore::MediaKind::video;
    sources.show(second);
    ASSERT_TRUE(pollUntil([&] { return music.title() == QStringLiteral("Paper Lanterns"); }));

    // Mid-way both titles, artists and artworks are drawn, neither at full strength.
    stepper.step(0.1);
    const QImage shot = view.grab(QStringLiteral("title-change-midway"));
    const QStringList texts = view.texts(page);
    for (const char* text : {"Glass Harbour", "Nadia Fell", "Paper Lanterns", "Ode Quartet"})
        EXPECT_TRUE(texts.contains(QLatin1String(text))) << text << ": " << texts.join('|').toStdString();
    const QList<QQuickItem*> titles = findAll("trackTitle");
    ASSERT_EQ(titles.size(), 2);
    for (QQuickItem* title : titles) {
        EXPECT_GT(drawnOpacity(title), 0.05) << title->property("text").toString().toStdString();
        EXPECT_LT(drawnOpacity(title), 0.95) << title->property("text").toString().toStdString();
        EXPECT_GT(Testing::ViewHarness::brightest(shot, Testing::ViewHarness::area(title)), 40);
    }
    EXPECT_EQ(findAll("pageArtwork").size(), 2);
    // The artwork is on its way from the square to the video's frame on the page spring.
    const double width = find("artworkBlock")->width();
    EXPECT_GT(width, 150.5);
    EXPECT_LT(width, 175.5);

    stepper.step(1.0);
    EXPECT_TRUE(view.texts(page).contains(QStringLiteral("Paper Lanterns")));
    EXPECT_FALSE(view.texts(page).contains(QStringLiteral("Glass Harbour")));
    EXPECT_EQ(findAll("trackTitle").size(), 1);
    EXPECT_EQ(size("pageArtwork"), QSize(176, 99));
}

TEST_F(MusicPageView, TransportButtonsTakePressesWithinSixPointsOfTheirFrame)
{
    ASSERT_NE(page, nullptr) << view.errors().toStdString();
    showDemo(MediaKind::music);
    // Points around each button's drawn frame (f × f), from its top left corner.
    struct Point {
        const char* where;
        double x, y; // in units of the frame, plus the offset in points
        double dx, dy;
        bool counts;
    };
    const Point points[] = {
        {"middle", 0.5, 0.5, 0, 0, true},
        {"just left of the frame", 0, 0.5, -3, 0, true},
        {"just right of the frame", 1, 0.5, 3, 0, true},
        {"just above the frame", 0.5, 0, 0, -5, true},
        {"below and right, in the padding's corner", 1, 1, 5, 5, true},
        {"left, past the padding", 0, 0.5, -8, 0, false},
        {"below, past the padding", 0.5, 1, 0, 8, false},
        {"right, past the padding", 1, 0.5, 9, 0, false},
    };
    for (const char* name : {"previous", "playPause", "next"}) {
        QQuickItem* button = find(QLatin1String(name));
        ASSERT_TRUE(shown(button)) << name;
        const double f = button->width();
        QSignalSpy clicked(button, SIGNAL(clicked()));
        for (const Point& p : points) {
            clicked.clear();
            click(button, {p.x * f + p.dx, p.y * f + p.dy});
            stepper.step(0.3);
            EXPECT_EQ(clicked.size(), p.counts ? 1 : 0) << name << ", " << p.where;
        }
        EXPECT_EQ(Testing::findItem(button, QStringLiteral("glyph"))->property("font").value<QFont>().weight(),
                  QFont::DemiBold)
            << name;
    }
    // The padding leaves the layout alone: the frames stand 24 apart.
    EXPECT_DOUBLE_EQ(find("playPause")->x() - find("previous")->x(), 20 + 24);
    EXPECT_DOUBLE_EQ(find("next")->x() - find("playPause")->x(), 32 + 24);
}

TEST_F(ReducedMotionMusicPage, TheLyricsPanelComesInOnTheShortEaseAndItsLinesMoveAtOnceWithoutBlur)
{
    ASSERT_NE(page, nullptr) << view.errors().toStdString();
    showDemo(MediaKind::music);

    // The panel comes in on the 0.2 s ease, growing from 0.96 as it fades in.
    click(find("lyrics"), {10, 10});
    stepper.step(0.1);
    QQuickItem* panel = find("lyricsPanel");
    EXPECT_GT(panel->opacity(), 0.05);
    EXPECT_LT(panel->opacity(), 0.95);
    EXPECT_GT(panel->scale(), 0.96);
    EXPECT_LT(panel->scale(), 1.0);
    stepper.step(0.15);
    EXPECT_EQ(panel->opacity(), 1.0);
    EXPECT_EQ(panel->scale(), 1.0);
    EXPECT_FALSE(visible("controls"));

    ASSERT_TRUE(stepper.stepUntil([&] { return find("line0") && find("line0")->property("isCurrent").toBool(); }));
    stepper.step(0.5);
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(find(QStringLiteral("line%1").arg(i))->property("blurred").toBool()) << "line " << i;

    // A seek far down: the list stands at the new line at once, and the lines change on the
    // short ease, over within a quarter second.
    QQuickItem* list = find("lyricLines");
    const double before = list->property("contentY").toDouble();
    music.seek(51.5);
    ASSERT_TRUE(stepper.stepUntil([&] { return find("line3")->property("isCurrent").toBool(); }));
    EXPECT_GT(list->property("contentY").toDouble(), before + 20);
    EXPECT_FALSE(panel->findChild<QObject*>("scrollMotion")->property("running").toBool());
    stepper.step(0.1);
    const double midway = find("line0")->opacity();
    EXPECT_GT(midway, 0.2);
    EXPECT_LT(midway, 1.0);
    stepper.step(0.15);
    EXPECT_EQ(find("line0")->opacity(), 0.2);
    EXPECT_EQ(find("line3")->property("font").value<QFont>().pixelSize(), 24);
    view.grab(QStringLiteral("lyrics-reduced-motion"));
    EXPECT_NEAR(lineHeightFraction(3), 0.3, 0.02);
}
