#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace NotchCore {

/// A crash report that the program wrote about itself when a fatal signal struck:
///
///     Quillmere crash report
///     version: 0.1.0
///     executable: /usr/bin/quillmere
///     signal: 11 SIGSEGV
///     time: 1734350000
///     pid: 4242
///     backtrace:
///     /usr/bin/quillmere(_ZN8Platform5crashEv+0x1a)[0x55d4c3a1b2c3]
///     /lib/x86_64-linux-gnu/libc.so.6(__libc_start_main+0x85)[0x7f…]
///
/// The backtrace lines are glibc's, innermost frame first.
struct CrashReport {
    static constexpr std::string_view kFirstLine = "Quillmere crash report";

    /// The program's version; "?" when the report names none.
    std::string version = "?";
    /// The signal's name ("SIGSEGV"); "unknown" when the report names none.
    std::string signal = "unknown";
    /// The program file that crashed; empty when the report names none.
    std::string executable;
    /// When it crashed, in seconds since 1970; 0 when the report names no time.
    std::int64_t time = 0;
    /// The functions of the program's own file in the backtrace, innermost first, demangled;
    /// frames without a function name, and frames of other libraries, are left out.
    std::vector<std::string> frames;
};

/// One line of a glibc backtrace: "image(symbol+offset)[address]".
struct BacktraceFrame {
    std::string image;
    /// The raw (mangled) symbol; empty when the line names none ("image(+0x1a)").
    std::string symbol;
};

/// The report in `text`; nothing when its first line is not the report's.
std::optional<CrashReport> parseCrashReport(std::string_view text);

/// The parts of one backtrace line; nothing for a line of another form.
std::optional<BacktraceFrame> parseBacktraceLine(std::string_view line);

/// A C++ symbol in readable form ("Platform::crash()"); other symbols as they are.
std::string demangled(const std::string& symbol);

} // namespace NotchCore
