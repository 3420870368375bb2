/*
 * Checks how a stored crash report is turned back into readable data. The first test takes single
 * backtrace lines apart into image and symbol and demangles symbol names; the second runs a whole
 * report through parseCrashReport, which has to pick out the header fields and keep just the
 * frames of the crashed program.
 */
#include "NotchCore/CrashReport.h"

#include <gtest/gtest.h>

using namespace NotchCore;

namespace {

TEST(CrashReport, BacktraceLines)
{
    struct Case {
        const char* line;
        std::optional<std::pair<std::string, std::string>> frame;  // image, symbol
    };
    // The symbol sits in the last pair of parentheses before the address, so parentheses and
    // brackets inside the path stay part of the image. A frame without a symbol still counts and
    // gives an empty one, but a bare address has no image and gives nothing.
    const Case cases[] = {
        {"/usr/bin/quillmere(_ZN8Platform5crashEv+0x1a)[0x55d4c3a1b2c3]", {{"/usr/bin/quillmere", "_ZN8Platform5crashEv"}}},
        {"./quillmere(main+0x1a) [0x55d4c3a1b2c3]", {{"./quillmere", "main"}}},
        {"/usr/bin/quillmere(+0x1234)[0x55d4c3a1b2c3]", {{"/usr/bin/quillmere", ""}}},
        {"/lib/x86_64-linux-gnu/libc.so.6(__libc_start_main+0x85)[0x7f00]", {{"/lib/x86_64-linux-gnu/libc.so.6", "__libc_start_main"}}},
        {"/opt/my (app)/quillmere(main+0x10)[0x1]", {{"/opt/my (app)/quillmere", "main"}}},
        {"/usr/bin/quillmere()[0x1]", {{"/usr/bin/quillmere", ""}}},
        {"/usr/bin/quillmere [0x1]", {{"/usr/bin/quillmere", ""}}},
        {"[0x7f00]", std::nullopt},
        {"/opt/[x]/quillmere(main+0x1)[0x1]", {{"/opt/[x]/quillmere", "main"}}},
        {"not a frame", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto frame = parseBacktraceLine(c.line);
        // Both sides must agree on having a frame before either is dereferenced below; a mismatch
        // ends the test here.
        ASSERT_EQ(frame.has_value(), c.frame.has_value()) << c.line;
        if (frame) {
            EXPECT_EQ(frame->image, c.frame->first) << c.line;
            EXPECT_EQ(frame->symbol, c.frame->second) << c.line;
        }
    }
    EXPECT_EQ(demangled("_ZN8Platform5crashEv"), "Platform::crash()");
    // A name that is not mangled comes back unchanged.
    EXPECT_EQ(demangled("main"), "main");
}

TEST(CrashReport, ReadsTheProgramsOwnFrames)
{
    const std::string text =
        "Quillmere crash report\n"
        "version: 0.3.1 (42)\n"
        "executable: /opt/Quillmere/bin/quillmere\n"
        "signal: 11 SIGSEGV\n"
        "time: 1734350000\n"
        "pid: 4242\n"
        "backtrace:\n"
        "/opt/Quillmere/bin/quillmere(_ZN8Platform5crashEv+0x1a)[0x55d4c3a1b2c3]\n"
        "/opt/Quillmere/bin/quillmere(+0x99)[0x55d4c3a1b2c4]\n"
        "/lib/x86_64-linux-gnu/libQt6Core.so.6(_ZN7QObject5eventEP6QEvent+0x1)[0x7f01]\n"
        "quillmere(main+0x22)[0x55d4c3a1b2c5]\n"
        "/lib/x86_64-linux-gnu/libc.so.6(__libc_start_main+0x85)[0x7f00]";
    const auto report = parseCrashReport(text);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->version, "0.3.1 (42)");
    EXPECT_EQ(report->signal, "SIGSEGV");
    EXPECT_EQ(report->executable, "/opt/Quillmere/bin/quillmere");
    EXPECT_EQ(report->time, 1734350000);
    // Five lines shrink to two frames: the +0x99 line has no symbol and the two library lines
    // belong to other images. The line with a bare "quillmere" is kept although its directory is
    // missing, so images are matched by file name.
    EXPECT_EQ(report->frames, (std::vector<std::string>{"Platform::crash()", "main"}));

    // Missing fields fall back; a text that is not a report is none.
    const auto bare = parseCrashReport("Quillmere crash report\nbacktrace:\n/x/quillmere(main+0x1)[0x1]\n");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->version, "?");
    EXPECT_EQ(bare->signal, "unknown");
    EXPECT_EQ(bare->time, 0);
    EXPECT_TRUE(bare->frames.empty()) << "without the program's file no frame is known to be its own";
    EXPECT_FALSE(parseCrashReport(""));
    EXPECT_FALSE(parseCrashReport("{\"app_version\":\"1\"}\n{}"));
    // The title has to be the first line; finding it further down is not enough.
    EXPECT_FALSE(parseCrashReport("version: 1\nQuillmere crash report\n"));
}

} // namespace
