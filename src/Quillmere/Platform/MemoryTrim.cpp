#include "Platform/MemoryTrim.h"

#include <QFile>
#include <QQmlEngine>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <iterator>
#include <optional>
#include <string_view>

namespace Platform {

namespace {

// Libraries that only come along with the sound server's client: its sound file support with
// their codecs, and the system journal's library (the client's log can go there; ours never
// does) with what that needs for its own files. Nothing of ours calls them, so the loader is
// all that ever read their pages. Not zstd: Qt reads compressed resources with it.
constexpr std::string_view kUncalledLibraries[] = {
    "libsndfile.so", "libFLAC.so",    "libvorbisenc.so", "libvorbis.so",    "libogg.so", "libopus.so", "libmpg123.so",
    "libmp3lame.so", "libsystemd.so", "libgcrypt.so",    "libgpg-error.so", "liblz4.so", "liblzma.so", "libcap.so"};

// Libraries the closed band at rest does not run: text layout and glyph drawing (a text set or
// a glyph drawn again reads them back), row layouts (they run when a row's content changes),
// the music's level bands, and the sound server's client, which runs only when the server has
// news. Their pages come back from the page cache when next needed.
constexpr std::string_view kIdleLibraries[] = {"libharfbuzz.so",        "libfreetype.so",
                                               "libfontconfig.so",      "libexpat.so",
                                               "libgraphite2.so",       "libpng16.so",
                                               "libbrotlidec.so",       "libbrotlicommon.so",
                                               "libQt6QuickLayouts.so", "libqquicklayoutsplugin.so",
                                               "libkissfft-float.so",   "libpulse.so",
                                               "libpulsecommon-",       "libasyncns.so"};

// The font files fontconfig found on the system, read by the text layout only.
constexpr std::string_view kFontFileEndings[] = {".ttf", ".otf", ".ttc", ".pfb"};

std::string_view fileName(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool startsWithAny(std::string_view name, const auto& prefixes)
{
    return std::any_of(std::begin(prefixes), std::end(prefixes),
                       [name](std::string_view prefix) { return name.starts_with(prefix); });
}

// Unmaps the clean pages of the program's own file and of the libraries nothing calls. They
// stay in the page cache, so code that runs again faults them back in without reading the
// disk; the rest become cache the kernel may reclaim first.
void dropStartOnlyPages()
{
    char exe[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe);
    if (length <= 0 || length == sizeof exe)
        return;
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return;
    // Read in one go: the file is generated as it is read and has no size to ask for. Parsed
    // in place, so that the trim leaves little heap of its own behind.
    const QByteArray text = smaps.readAll();
    const std::string_view program(exe, std::size_t(length));
    const auto startOnly = [program](std::string_view path) {
        return path == program || MemoryTrim::isUncalledLibrary(path) || MemoryTrim::isIdleAtRest(path);
    };
    const auto fontCache = [](std::string_view path) { return MemoryTrim::isFontCache(path); };
    for (const MemoryTrim::Range& range : MemoryTrim::droppableMappings(text, startOnly, fontCache))
        ::madvise(reinterpret_cast<void*>(range.begin), range.end - range.begin, MADV_DONTNEED);
}

// Takes the next blank-separated field off the front of `rest`.
std::string_view nextField(std::string_view& rest)
{
    const std::size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    const std::size_t end = std::min(rest.find_first_of(" \t"), rest.size());
    const std::string_view field = rest.substr(0, end);
    rest.remove_prefix(end);
    return field;
}

std::optional<std::uintptr_t> hex(std::string_view text)
{
    std::uintptr_t value = 0;
    const auto [last, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || last != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

MemoryTrim::MemoryTrim(Clock& clock, std::function<bool()> busy, Step step, QObject* parent)
    : QObject(parent), m_clock(clock), m_busy(std::move(busy)), m_step(std::move(step))
{
}

void MemoryTrim::start()
{
    if (m_started)
        return;
    m_started = true;
    m_clock.after(kSettleSeconds, this, [this] { attempt(); });
}

void MemoryTrim::attempt()
{
    if (m_busy && m_busy()) {
        m_clock.after(kSettleSeconds, this, [this] { attempt(); });
        return;
    }
    m_ran = true;
    if (m_step)
        m_step();
    emit ran();
}

MemoryTrim::Step MemoryTrim::systemSteps(QQmlEngine& engine)
{
    return [&engine] {
        engine.trimComponentCache();
        dropStartOnlyPages();
        // Last: reading the mappings allocates too.
        ::malloc_trim(0);
        // Again once the trim has returned: its own work and its way back read some of the
        // program's pages in again. The mappings are read afresh, since what was read-only
        // file data then may have been unmapped and its addresses reused meanwhile.
        QMetaObject::invokeMethod(
            &engine,
            [] {
                dropStartOnlyPages();
                ::malloc_trim(0);
            },
            Qt::QueuedConnection);
    };
}

bool MemoryTrim::isUncalledLibrary(std::string_view path)
{
    return startsWithAny(fileName(path), kUncalledLibraries);
}

bool MemoryTrim::isFontCache(std::string_view path)
{
    return path.starts_with('/') && path.find("/fontconfig/") != std::string_view::npos
        && fileName(path).find(".cache-") != std::string_view::npos;
}

bool MemoryTrim::isIdleAtRest(std::string_view path)
{
    const std::string_view name = fileName(path);
    if (path.starts_with('/')
        && std::any_of(std::begin(kFontFileEndings), std::end(kFontFileEndings),
                       [name](std::string_view ending) { return name.ends_with(ending); }))
        return true;
    return startsWithAny(name, kIdleLibraries);
}

std::vector<MemoryTrim::Range> MemoryTrim::droppableMappings(const QByteArray& smaps, const QByteArray& file)
{
    const std::string_view wanted(file.constData(), std::size_t(file.size()));
    return droppableMappings(smaps, [wanted](std::string_view path) { return path == wanted; });
}

std::vector<MemoryTrim::Range> MemoryTrim::droppableMappings(const QByteArray& smaps,
                                                             const std::function<bool(std::string_view)>& wanted,
                                                             const std::function<bool(std::string_view)>& wantedShared)
{
    std::vector<Range> ranges;
    // The mapping being read, while it may still be dropped, and the counts of its own
    // pages seen so far: both must be read as zero.
    std::optional<Range> current;
    int zeroCounts = 0;
    const auto finish = [&] {
        if (current && zeroCounts == 2)
            ranges.push_back(*current);
        current.reset();
    };
    std::string_view text(smaps.constData(), std::size_t(smaps.size()));
    while (!text.empty()) {
        const std::size_t eol = std::min(text.find('\n'), text.size());
        std::string_view rest = text.substr(0, eol);
        text.remove_prefix(std::min(eol + 1, text.size()));
        const std::string_view first = nextField(rest);
        if (first.empty())
            continue;
        if (first.back() != ':') {
            // A mapping's head: "begin-end perms offset device inode path".
            finish();
            zeroCounts = 0;
            const std::string_view perms = nextField(rest);
            for (int skipped = 0; skipped < 3; ++skipped)
                nextField(rest);
            const std::size_t pathStart = rest.find_first_not_of(" \t");
            const std::string_view path =
                pathStart == std::string_view::npos ? std::string_view() : rest.substr(pathStart);
            if (perms.size() != 4 || perms[1] == 'w')
                continue;
            // A shared mapping that was never writable holds nothing the file does not.
            if (!(perms[3] == 'p' && wanted(path)) && !(perms[3] == 's' && wantedShared && wantedShared(path)))
                continue;
            const std::size_t dash = first.find('-');
            if (dash == std::string_view::npos)
                continue;
            const std::optional<std::uintptr_t> begin = hex(first.substr(0, dash));
            const std::optional<std::uintptr_t> end = hex(first.substr(dash + 1));
            if (begin && end && *begin < *end)
                current = Range{*begin, *end};
        } else if (current && (first == "Anonymous:" || first == "Swap:")) {
            if (nextField(rest) == "0")
                ++zeroCounts;
            else
                current.reset();
        }
    }
    finish();
    return ranges;
}

} // namespace Platform
