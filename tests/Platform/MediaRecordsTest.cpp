/*
 * Checks the plain logic behind media detection: reading MPRIS metadata, working out the playing
 * position, naming applications, choosing a window title and finding the application that owns a
 * process. The records are built by hand, so no player, bus or window system is needed. The parts
 * share process ids and application names but are tested separately. The process tree reads a
 * temporary folder laid out like /proc, and at the end the real one.
 */
#include "Platform/MediaApps.h"
#include "Platform/MediaPlayers.h"
#include "Platform/ProcessTree.h"
#include "Platform/WindowTitles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>

using namespace Platform;

namespace {

TEST(MediaTrack, ReadsMetadataAndLeavesOutValuesOfTheWrongType)
{
    const MediaTrack full = MediaTrack::fromMetadata({
        {"mpris:trackid", QVariant::fromValue(QDBusObjectPath("/org/mpd/Track/7"))},
        {"xesam:title", "Blue in Green"},
        {"xesam:artist", QStringList{"Miles Davis", "Bill Evans"}},
        {"xesam:album", "Kind of Blue"},
        {"mpris:length", qlonglong(337'000'000)},
        {"mpris:artUrl", "file:///tmp/cover.jpg"},
        {"xesam:url", "https://music.example/track/7"},
    });
    EXPECT_EQ(full.trackId, "/org/mpd/Track/7");
    EXPECT_EQ(full.title, "Blue in Green");
    EXPECT_EQ(full.artists, (QStringList{"Miles Davis", "Bill Evans"}));
    EXPECT_EQ(full.album, "Kind of Blue");
    // MPRIS gives lengths in microseconds and the track keeps seconds, so 337,000,000 becomes 337.
    EXPECT_DOUBLE_EQ(full.length, 337);
    EXPECT_EQ(full.artUrl, QUrl("file:///tmp/cover.jpg"));
    EXPECT_EQ(full.url, QUrl("https://music.example/track/7"));

    // Players disagree on types: a lone artist string and unsigned lengths are read; a
    // negative length, a title that is no text and an address without a scheme are not.
    const MediaTrack odd = MediaTrack::fromMetadata({
        {"mpris:trackid", "/1"},
        {"xesam:title", 42},
        {"xesam:artist", "Solo"},
        {"mpris:length", qulonglong(5'000'000)},
        {"mpris:artUrl", "not a url"},
    });
    EXPECT_EQ(odd.trackId, "/1");
    // QVariant could turn the number 42 into text, so the type has to be checked before the value
    // is converted.
    EXPECT_EQ(odd.title, "");
    EXPECT_EQ(odd.artists, QStringList{"Solo"});
    EXPECT_DOUBLE_EQ(odd.length, 5);
    EXPECT_TRUE(odd.artUrl.isEmpty());
    // A length of zero stands for an unknown one, which the position test below treats as a track
    // without an end.
    EXPECT_DOUBLE_EQ(MediaTrack::fromMetadata({{"mpris:length", qlonglong(-1)}}).length, 0);
}

TEST(MediaPlayerState, PositionRunsAtTheRateWhilePlayingAndStaysWithinTheTrack)
{
    struct Case {
        PlaybackStatus status;
        double rate, length, position, at, expected;
    };
    const Case cases[] = {
        {PlaybackStatus::playing, 1, 200, 10, 15, 15},  // 5 s after the reading
        {PlaybackStatus::playing, 2, 200, 10, 15, 20},  // double speed
        {PlaybackStatus::paused, 1, 200, 10, 15, 10},   // paused: the reading
        {PlaybackStatus::playing, 1, 200, 198, 15, 200}, // never past the end
        {PlaybackStatus::playing, 1, 0, 10, 15, 15},    // no length: no end
        {PlaybackStatus::playing, 1, 200, 10, 3, 10},   // a reading from the future counts as now
    };
    for (const Case& c : cases) {
        MediaPlayerState state;
        state.status = c.status;
        state.rate = c.rate;
        state.track.length = c.length;
        state.position = c.position;
        // Each reading was taken at uptime 10, and the position is the reading plus the elapsed
        // time multiplied by the rate. At 15 with rate 2 that is 10 + 5 * 2 = 20. From 198 the sum
        // would be 203, which is cut to the length of 200. At 3 the elapsed time would be -7,
        // which counts as 0.
        state.positionUptime = 10;
        EXPECT_DOUBLE_EQ(state.positionAt(c.at), c.expected) << toString(c.status).toStdString() << " at " << c.at;
    }
}

TEST(MediaPlayerState, PlaybackStatusIsOneOfThreeWords)
{
    EXPECT_EQ(playbackStatusFromString("Playing"), PlaybackStatus::playing);
    EXPECT_EQ(playbackStatusFromString("Paused"), PlaybackStatus::paused);
    EXPECT_EQ(playbackStatusFromString("Stopped"), PlaybackStatus::stopped);
    // The match is case-sensitive, and an unknown word gives no status instead of a default one.
    EXPECT_EQ(playbackStatusFromString("playing"), std::nullopt);
    EXPECT_EQ(playbackStatusFromString(""), std::nullopt);
}

TEST(MediaApps, NamesPlayersByDesktopEntryThenBusNameAndProgramsByFileName)
{
    // The desktop entry decides first, with or without ".desktop" and in any of the letter cases
    // shown here. Without an entry the bus name decides, and its instance suffix is ignored.
    struct Case {
        QString busName, desktopEntry, id;
        bool browser;
    };
    const Case players[] = {
        {"org.mpris.MediaPlayer2.spotify", "spotify", "com.spotify.client", false},
        {"org.mpris.MediaPlayer2.spotify", "", "com.spotify.client", false},
        {"org.mpris.MediaPlayer2.spotify", "com.spotify.Client.desktop", "com.spotify.client", false},
        {"org.mpris.MediaPlayer2.firefox.instance_1_12", "firefox-esr", "org.mozilla.firefox", true},
        // Every Chromium-based browser publishes as "chromium"; the entry tells them apart.
        {"org.mpris.MediaPlayer2.chromium.instance4242", "google-chrome", "com.google.Chrome", true},
        {"org.mpris.MediaPlayer2.chromium.instance4242", "brave-browser", "com.brave.Browser", true},
        {"org.mpris.MediaPlayer2.chromium.instance4242", "", "org.chromium.Chromium", true},
        {"org.mpris.MediaPlayer2.vlc", "vlc", "org.videolan.vlc", false},
    };
    for (const Case& c : players) {
        const auto app = MediaApps::forPlayer(c.busName, c.desktopEntry);
        ASSERT_TRUE(app) << c.busName.toStdString();
        EXPECT_EQ(app->id, c.id) << c.desktopEntry.toStdString();
        EXPECT_EQ(app->browser, c.browser) << c.id.toStdString();
    }
    // A player missing from the table has no application record, but playerId still names it. It
    // takes the desktop entry without ".desktop", or else the bus name without the MPRIS prefix
    // and the instance suffix, so "org.mpris.MediaPlayer2.foo.instance7" becomes "foo".
    EXPECT_EQ(MediaApps::forPlayer("org.mpris.MediaPlayer2.mpv", "mpv"), std::nullopt);
    EXPECT_EQ(MediaApps::playerId("org.mpris.MediaPlayer2.mpv", "mpv"), "mpv");
    EXPECT_EQ(MediaApps::playerId("org.mpris.MediaPlayer2.rhythmbox", "org.gnome.Rhythmbox3.desktop"),
              "org.gnome.Rhythmbox3");
    EXPECT_EQ(MediaApps::playerId("org.mpris.MediaPlayer2.foo.instance7", ""), "foo");
    // For a known player the table's id wins over the name cut from the bus name, which would be
    // "spotify".
    EXPECT_EQ(MediaApps::playerId("org.mpris.MediaPlayer2.spotify", ""), "com.spotify.client");

    EXPECT_EQ(MediaApps::forProgram("firefox-esr")->id, "org.mozilla.firefox");
    EXPECT_EQ(MediaApps::forProgram("Firefox")->id, "org.mozilla.firefox"); // a window class
    EXPECT_EQ(MediaApps::forProgram("vlc")->id, "org.videolan.vlc");
    // A sound tool that is not a listed application gives nothing, so callers have to check the
    // result before using it.
    EXPECT_EQ(MediaApps::forProgram("paplay"), std::nullopt);
    EXPECT_EQ(MediaApps::forProgram(""), std::nullopt);
}

TEST(WindowTitles, MainTitleIsTheActiveWindowsElseTheTopmostOneWithATitle)
{
    // The list runs from the topmost window down. The second value of each entry is the process id
    // that the set passed to mainTitle is matched against.
    const QList<TopWindow> windows = {
        {1, 10, "", "vlc", "vlc", false},                   // topmost, but without a title
        {2, 20, "Editor", "editor", "Editor", true},        // another program, active
        {3, 10, "Song - Artist", "vlc", "vlc", false},
        {4, 11, "Playlist", "vlc", "vlc", false},
    };
    // Window 1 is on top but has no title, and the active window 2 belongs to process 20, which is
    // not in the set. That leaves window 3, the higher of the two that remain.
    EXPECT_EQ(WindowTitles::mainTitle(windows, {10, 11}), "Song - Artist");
    EXPECT_EQ(WindowTitles::mainTitle(windows, {20}), "Editor");
    QList<TopWindow> activeBelow = windows;
    activeBelow[1].active = false;
    // Window 4 lies below window 3 but is now active, and being active counts for more than the
    // stacking order.
    activeBelow[3].active = true;
    EXPECT_EQ(WindowTitles::mainTitle(activeBelow, {10, 11}), "Playlist");
    EXPECT_EQ(WindowTitles::mainTitle(windows, {99}), std::nullopt);
    EXPECT_EQ(WindowTitles::mainTitle(windows, {0}), std::nullopt); // unknown processes match nothing
}

// A folder laid out as /proc: <pid>/stat and, where readable, <pid>/exe.
class ProcFixture {
public:
    void add(qint64 pid, const QString& name, qint64 parent, const QString& executable = {})
    {
        const QString folder = m_dir.path() + '/' + QString::number(pid);
        QDir().mkpath(folder);
        QFile stat(folder + "/stat");
        ASSERT_TRUE(stat.open(QIODevice::WriteOnly));
        // Follows the kernel's order: pid, name in parentheses, state, parent. The name may itself
        // hold spaces and parentheses, so a reader has to look for the last closing one. The
        // remaining fields only fill the line.
        stat.write(QStringLiteral("%1 (%2) S %3 %1 %1 0 -1 4194560 100 0 0 0\n").arg(pid).arg(name).arg(parent).toUtf8());
        if (!executable.isEmpty()) {
            // A link may point to a path that does not exist, so the programs named in the test
            // need not be installed. Without an executable there is no link, which stands for a
            // process whose program cannot be read.
            ASSERT_TRUE(QFile::link(executable, folder + "/exe"));
        }
    }
    ProcessTree tree() const { return ProcessTree(m_dir.path()); }

private:
    QTemporaryDir m_dir;
};

TEST(ProcessTree, AHelperBelongsToTheApplicationAboveIt)
{
    ProcFixture proc;
    proc.add(100, "bash", 1, "/usr/bin/bash");
    proc.add(200, "firefox-esr", 100, "/usr/lib/firefox-esr/firefox-esr");
    proc.add(201, "Isolated Web Co", 200, "/usr/lib/firefox-esr/firefox-esr");
    proc.add(202, "Web Content", 201, "/usr/lib/firefox-esr/firefox-esr");
    proc.add(299, "epiphany", 100, "/usr/bin/epiphany");
    proc.add(300, "WebKitWebProces", 299); // executable unreadable: the short name decides
    proc.add(400, "my (odd) name", 100, "/opt/odd/odd");
    proc.add(500, "paplay", 100, "/usr/bin/paplay");
    proc.add(600, "chrome", 601, "/opt/chrome/chrome"); // a loop must end
    proc.add(601, "chrome", 600, "/opt/chrome/chrome");
    const ProcessTree tree = proc.tree();

    struct Case {
        qint64 pid, application;
        QString program;
    };
    // The search climbs from a helper to the application above it but stops short of the shell.
    // From 202 it passes 201 and ends at 200, whose parent is bash. Process 300 has only its short
    // name to go by and leads to 299. Process 400 is its own application, and its program name
    // comes from the executable, "odd", not from the short name.
    const Case cases[] = {
        {202, 200, "firefox-esr"}, {201, 200, "firefox-esr"}, {200, 200, "firefox-esr"},
        {300, 299, "epiphany"},    {400, 400, "odd"},         {500, 500, "paplay"},
    };
    for (const Case& c : cases) {
        const auto app = tree.application(c.pid);
        ASSERT_TRUE(app) << c.pid;
        EXPECT_EQ(app->pid, c.application) << c.pid;
        EXPECT_EQ(ProcessTree::programName(*app), c.program) << c.pid;
    }
    // Only the outer parentheses are removed, and the parent is still read correctly from the text
    // after them.
    EXPECT_EQ(tree.process(400)->name, "my (odd) name");
    EXPECT_EQ(tree.process(400)->parent, 100);
    EXPECT_EQ(tree.application(999), std::nullopt);
    // Processes 600 and 601 name each other as parent, so a climb without a stop would never
    // return. Which of the two is chosen is left open.
    EXPECT_TRUE(tree.application(600));

    // The real one knows this very process.
    const auto self = ProcessTree().process(QCoreApplication::applicationPid());
    ASSERT_TRUE(self);
    // Both sides resolve the link of the running process, so the check holds wherever the test
    // program was built.
    EXPECT_EQ(self->executable, QFileInfo("/proc/self/exe").symLinkTarget());
}

} // namespace
