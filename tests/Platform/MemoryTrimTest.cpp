/*
 * Checks when a memory trim fires and which mappings it may drop. The timing test drives the
 * trimmer with a fake clock and two lambdas, one saying whether something is open and one counting
 * trims, so no real time passes and no memory is touched. The other tests hand smaps text and file
 * paths straight to static functions, which makes their results independent of the machine they
 * run on.
 */
#include "Platform/MemoryTrim.h"
#include "FakeClock.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using Platform::MemoryTrim;
using Testing::FakeClock;

TEST(MemoryTrim, RunsOnceWhenTheLaunchHasSettledAndNothingIsOpen)
{
    // The clock, the flag and the counter are declared before the trim so that they outlive it:
    // its lambdas hold references to the two locals.
    FakeClock clock;
    bool open = false;
    int trims = 0;
    MemoryTrim trim(
        clock, [&] { return open; }, [&] { ++trims; });
    QSignalSpy ran(&trim, &MemoryTrim::ran);

    // Two settle times pass without start(), so a timer armed by the constructor would show up
    // here.
    clock.advance(MemoryTrim::kSettleSeconds * 2);
    EXPECT_EQ(trims, 0) << "nothing before the launch has run";

    trim.start();
    // Half a settle time after start(): still inside the wait, even with nothing open.
    clock.advance(MemoryTrim::kSettleSeconds / 2);
    EXPECT_EQ(trims, 0) << "the launch has not settled yet";

    // Still open when the launch has settled: it waits for the close.
    open = true;
    // By now 4.5 settle times have passed since start(), so only the open flag can be holding the
    // trim back.
    clock.advance(MemoryTrim::kSettleSeconds * 4);
    EXPECT_EQ(trims, 0);
    EXPECT_FALSE(trim.hasRun());

    // Flipping a plain bool notifies nobody. The trim has to ask its lambda again as the clock
    // moves, and one more settle time must be enough for that.
    open = false;
    clock.advance(MemoryTrim::kSettleSeconds);
    EXPECT_EQ(trims, 1);
    EXPECT_EQ(ran.count(), 1);
    EXPECT_TRUE(trim.hasRun());

    // Never again: not on a later start, not as time goes by.
    trim.start();
    clock.advance(MemoryTrim::kSettleSeconds * 10);
    EXPECT_EQ(trims, 1);
    // Nothing may stay scheduled on the clock: the second start() armed no timer, and no polling
    // goes on after the one run.
    EXPECT_EQ(clock.pending(), 0);
}

TEST(MemoryTrim, DropsOnlyThePagesTheFileStillHolds)
{
    // Only mappings of the program's file, private and never writable, with no page of their
    // own (relocated data after it was made read-only, a page a debugger wrote) can be dropped.
    const QByteArray smaps = R"(55d0a0000000-55d0a0100000 r--p 00000000 fe:00 1234 /opt/q/bin/quillmere
Rss:                 200 kB
Anonymous:             0 kB
Swap:                  0 kB
55d0a0100000-55d0a0400000 r-xp 00100000 fe:00 1234 /opt/q/bin/quillmere
Rss:                3000 kB
Anonymous:             0 kB
Swap:                  0 kB
55d0a0400000-55d0a0500000 r--p 00400000 fe:00 1234 /opt/q/bin/quillmere
Rss:                 900 kB
Anonymous:           120 kB
Swap:                  0 kB
55d0a0500000-55d0a0510000 rw-p 00500000 fe:00 1234 /opt/q/bin/quillmere
Rss:                  64 kB
Anonymous:             0 kB
Swap:                  0 kB
55d0a0510000-55d0a0520000 r--p 00510000 fe:00 1234 /opt/q/bin/quillmere
Rss:                  64 kB
Anonymous:             0 kB
Swap:                  8 kB
55d0a0520000-55d0a0530000 r--s 00520000 fe:00 1234 /opt/q/bin/quillmere
Rss:                  64 kB
Anonymous:             0 kB
Swap:                  0 kB
7f0000000000-7f0000100000 r-xp 00000000 fe:00 99 /usr/lib/libQt6Core.so.6
Rss:                1000 kB
Anonymous:             0 kB
Swap:                  0 kB
7f0000100000-7f0000200000 r-xp 00000000 fe:00 77 /opt/q/bin/quillmere-old
Rss:                1000 kB
Anonymous:             0 kB
Swap:                  0 kB
7f0000200000-7f0000300000 rw-p 00000000 00:00 0
Rss:                1000 kB
Anonymous:          1000 kB
Swap:                  0 kB
7f0000300000-7f0000310000 r-xp 00000000 fe:00 1234 /opt/q/bin/quillmere
Rss:                  64 kB
)";
    // The first two mappings pass and stay separate ranges although they meet at 0x55d0a0100000.
    // The third has 120 kB of Anonymous pages, the fourth is writable even though its Anonymous
    // count is 0, the fifth has 8 kB in swap and the sixth is shared. Then come a library, a file
    // whose path merely begins with the program's, and a mapping with no file.
    const std::vector<MemoryTrim::Range> expected{{0x55d0a0000000, 0x55d0a0100000}, {0x55d0a0100000, 0x55d0a0400000}};
    EXPECT_EQ(MemoryTrim::droppableMappings(smaps, "/opt/q/bin/quillmere"), expected)
        << "the last mapping is cut short before its own pages are counted: it is kept";

    // A path with a space, as the kernel prints it.
    const QByteArray spaced = "1000-3000 r-xp 00000000 fe:00 5 /home/a b/quillmere\nAnonymous: 0 kB\nSwap: 0 kB\n";
    // The addresses are hex without a prefix, so 1000-3000 becomes 0x1000 to 0x3000. The path has
    // to be read to the end of the line, since splitting it at blanks would lose "b/quillmere".
    EXPECT_EQ(MemoryTrim::droppableMappings(spaced, "/home/a b/quillmere"),
              (std::vector<MemoryTrim::Range>{{0x1000, 0x3000}}));
    // The same text must not match the part of the path before the space, which is what a parser
    // that stops at the first blank would compare.
    EXPECT_TRUE(MemoryTrim::droppableMappings(spaced, "/home/a").empty());
}

TEST(MemoryTrim, DropsTheLibrariesOnlyTheSoundClientBringsButNoneWeCall)
{
    // Near misses matter as much as hits: libvorbisfile shares its first letters with libvorbisenc
    // and is kept, and the last row carries a library's name in a directory, so the file name
    // alone decides.
    const struct {
        const char* path;
        bool uncalled;
    } rows[] = {
        {"/usr/lib/x86_64-linux-gnu/libsndfile.so.1.0.35", true},
        {"/usr/lib/x86_64-linux-gnu/libvorbisenc.so.2.0.12", true},
        {"/usr/lib/x86_64-linux-gnu/libmp3lame.so.0.0.0", true},
        {"/lib/x86_64-linux-gnu/libsystemd.so.0.35.0", true},
        {"/lib/x86_64-linux-gnu/liblzma.so.5.4.1", true},
        {"/lib/x86_64-linux-gnu/libzstd.so.1.5.4", false},
        {"/usr/lib/x86_64-linux-gnu/libpulse.so.0.24.2", false},
        {"/usr/lib/x86_64-linux-gnu/pulseaudio/libpulsecommon-16.1.so", false},
        {"/usr/lib/x86_64-linux-gnu/libvorbisfile.so.3.3.8", false},
        {"/opt/libsndfile.so.1/bin/quillmere", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(MemoryTrim::isUncalledLibrary(row.path), row.uncalled) << row.path;
}

TEST(MemoryTrim, DropsTheTextAndSoundLibrariesAndTheSystemFontsThatRestDoesNotRun)
{
    // This predicate answers a different question from isUncalledLibrary: libpulse and
    // libpulsecommon are false there and true here. The bracketed name ends like a font file but
    // is no path, and the last row again has the library's name in a directory.
    const struct {
        const char* path;
        bool idle;
    } rows[] = {
        {"/usr/lib/x86_64-linux-gnu/libharfbuzz.so.0.60000.0", true},
        {"/usr/lib/x86_64-linux-gnu/libfreetype.so.6.18.3", true},
        {"/usr/lib/x86_64-linux-gnu/libfontconfig.so.1.12.0", true},
        {"/usr/lib/x86_64-linux-gnu/libpulse.so.0.24.2", true},
        {"/usr/lib/x86_64-linux-gnu/pulseaudio/libpulsecommon-16.1.so", true},
        {"/usr/lib/x86_64-linux-gnu/libQt6QuickLayouts.so.6.4.2", true},
        {"/usr/lib/x86_64-linux-gnu/qt6/qml/QtQuick/Layouts/libqquicklayoutsplugin.so", true},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", true},
        {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", true},
        // What the band at rest runs, and names that only look alike.
        {"/usr/lib/x86_64-linux-gnu/libQt6Gui.so.6.4.2", false},
        {"/usr/lib/x86_64-linux-gnu/libQt6Quick.so.6.4.2", false},
        {"/usr/lib/x86_64-linux-gnu/libxcb.so.1.1.0", false},
        {"/usr/lib/x86_64-linux-gnu/libm.so.6", false},
        {"memfd:pulseaudio", false},
        {"[anon:font.ttf]", false},
        {"/opt/libharfbuzz.so.0/bin/quillmere", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(MemoryTrim::isIdleAtRest(row.path), row.idle) << row.path;
}

TEST(MemoryTrim, DropsFontconfigsSharedCachesButNoOtherSharedMapping)
{
    // Each mapping but the first breaks one condition or more: the second is private, the third is
    // writable, the fourth is a font and not a cache, and the fifth is writable and no cache
    // either.
    const QByteArray smaps = R"(7f1000000000-7f1000010000 r--s 00000000 fe:00 11 /var/cache/fontconfig/a4e6-le64.cache-8
Rss:                  52 kB
Anonymous:             0 kB
Swap:                  0 kB
7f1000010000-7f1000020000 r--p 00000000 fe:00 12 /root/.cache/fontconfig/b5f7-le64.cache-8
Rss:                  52 kB
Anonymous:             0 kB
Swap:                  0 kB
7f1000020000-7f1000030000 rw-s 00000000 00:01 13 /var/cache/fontconfig/c6a8-le64.cache-8
Rss:                  52 kB
Anonymous:             0 kB
Swap:                  0 kB
7f1000030000-7f1000040000 r--s 00000000 fe:00 14 /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
Rss:                  52 kB
Anonymous:             0 kB
Swap:                  0 kB
7f1000040000-7f1000050000 rw-s 00000000 00:01 15 /memfd:pulseaudio (deleted)
Rss:                   8 kB
Anonymous:             0 kB
Swap:                  0 kB
)";
    // Refuses every path offered to the first predicate, so whatever range comes back was let in
    // by the cache predicate.
    const auto none = [](std::string_view) { return false; };
    const auto cache = [](std::string_view path) { return MemoryTrim::isFontCache(path); };
    EXPECT_EQ(MemoryTrim::droppableMappings(smaps, none, cache),
              (std::vector<MemoryTrim::Range>{{0x7f1000000000, 0x7f1000010000}}))
        << "only the read-only shared mapping of a cache: a private one is the other predicate's, a writable one "
           "may hold what the file does not";
    // Without the third argument no shared mapping qualifies, so a caller has to opt in to
    // dropping them.
    EXPECT_TRUE(MemoryTrim::droppableMappings(smaps, none).empty());

    // Both cache-8 and cache-9 endings count, so the check is not tied to one cache format number.
    // In the last row the ending sits on a directory, which must not be enough.
    const struct {
        const char* path;
        bool cache;
    } rows[] = {
        {"/var/cache/fontconfig/cadc3060d3cbe99d6aa4dd880095be12-le64.cache-8", true},
        {"/home/a/.cache/fontconfig/6cc790b63b123a6a96ee260fcdad32a9-le64.cache-9", true},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false},
        {"/etc/fonts/fonts.conf", false},
        {"/var/cache/fontconfig.cache-8/quillmere", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(MemoryTrim::isFontCache(row.path), row.cache) << row.path;
}
