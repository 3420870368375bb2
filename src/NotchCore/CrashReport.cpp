/*
 * Turns the text of a crash report back into a CrashReport. parseCrashReport insists on the exact
 * first line, then reads "key: value" lines until "backtrace:", after which each line goes to
 * parseBacktraceLine. Frames are held raw until the end, when those from the crashed program's own
 * file are demangled and kept. Lines that make no sense are skipped, so a report that was cut
 * short still yields what it holds.
 */
#include "NotchCore/CrashReport.h"

#include <charconv>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace NotchCore {

namespace {

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

std::string_view fileName(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

std::optional<BacktraceFrame> parseBacktraceLine(std::string_view line)
{
    line = trimmed(line);
    // The address comes last; the image path may itself hold brackets and parentheses.
    const std::size_t address = line.rfind('[');
    // An empty line has no bracket, so the first test ends the check before back() could be called
    // on it.
    if (address == std::string_view::npos || line.back() != ']')
        return std::nullopt;
    std::string_view head = trimmed(line.substr(0, address));
    if (head.empty())
        return std::nullopt;
    // Without parentheses, as in "/lib/a.so[0x1]", the image is still known, so this is a frame
    // with an empty symbol.
    if (head.back() != ')')
        return BacktraceFrame{std::string(head), {}};
    const std::size_t open = head.rfind('(');
    if (open == std::string_view::npos)
        return std::nullopt;
    // The 2 accounts for both parentheses: "a(f+0x1)" has size 8 and open 1, so 5 characters from
    // index 2 give "f+0x1", and cutting at the last plus leaves "f".
    const std::string_view inside = head.substr(open + 1, head.size() - open - 2);
    const std::size_t plus = inside.rfind('+');
    return BacktraceFrame{std::string(head.substr(0, open)),
                          std::string(plus == std::string_view::npos ? inside : inside.substr(0, plus))};
}

std::string demangled(const std::string& symbol)
{
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter. For a name
    // that is not mangled it gives null and a non-zero status.
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status),
                                                    std::free);
    return status == 0 && readable ? std::string(readable.get()) : symbol;
}

std::optional<CrashReport> parseCrashReport(std::string_view text)
{
    std::size_t start = 0;
    const auto nextLine = [&](std::string_view* line) {
        if (start >= text.size())
            return false;
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        *line = trimmed(text.substr(start, end - start));
        start = end + 1;
        return true;
    };

    std::string_view line;
    if (!nextLine(&line) || line != CrashReport::kFirstLine)
        return std::nullopt;

    CrashReport report;
    std::vector<BacktraceFrame> frames;
    bool inBacktrace = false;
    while (nextLine(&line)) {
        // Nothing ends the backtrace, so a "version:" line below it is tried as a frame and
        // dropped.
        if (inBacktrace) {
            if (auto frame = parseBacktraceLine(line))
                frames.push_back(std::move(*frame));
            continue;
        }
        if (line == "backtrace:") {
            inBacktrace = true;
            continue;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, colon);
        const std::string_view value = trimmed(line.substr(colon + 1));
        // Skipping an empty value keeps the field's default; a repeated key with a value replaces
        // the earlier one.
        if (value.empty())
            continue;
        if (key == "version") {
            report.version = value;
        } else if (key == "executable") {
            report.executable = value;
        } else if (key == "signal") {
            // "11 SIGSEGV": the name is what people know.
            const std::size_t space = value.rfind(' ');
            report.signal = value.substr(space == std::string_view::npos ? 0 : space + 1);
        } else if (key == "time") {
            std::int64_t seconds = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
            // The number must fill the whole value: "17x" stops at the x and changes nothing.
            if (error == std::errc() && end == value.data() + value.size())
                report.time = seconds;
        }
    }

    const std::string_view program = fileName(report.executable);
    for (const BacktraceFrame& frame : frames) {
        // File names are compared, not paths, so "./app" matches "/usr/bin/app". Without an
        // executable line no frame is kept.
        if (!program.empty() && fileName(frame.image) == program && !frame.symbol.empty())
            report.frames.push_back(demangled(frame.symbol));
    }
    return report;
}

} // namespace NotchCore
