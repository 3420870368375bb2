#pragma once

#include "Platform/Clock.h"

#include <QByteArray>
#include <QObject>

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

class QQmlEngine;

namespace Platform {

/// Gives back, once, what the launch used and rest does not need: the free heap that the
/// allocator keeps after the start's many frees, the QML components no view holds any more,
/// the pages that only the start read (the program's own file and the libraries nothing of ours
/// calls), and those of the libraries and font files that rest does not run or read. It waits until the launch has settled and runs while no notch is open or
/// opening, so that no open pays for it. GUI thread only.
class MemoryTrim : public QObject {
    Q_OBJECT

public:
    /// What one trim does; the system's steps are systemSteps().
    using Step = std::function<void()>;

    /// `busy` says whether something is showing or moving (an open notch): the trim waits for
    /// it to end.
    MemoryTrim(Clock& clock, std::function<bool()> busy, Step step, QObject* parent = nullptr);

    /// Starts the wait; called once the launch has run. Later calls change nothing.
    void start();
    bool hasRun() const { return m_ran; }

    /// The heap, the engine's unused components and the pages rest does not read.
    static Step systemSteps(QQmlEngine& engine);

    /// A read-only address range [begin, end).
    struct Range {
        std::uintptr_t begin = 0;
        std::uintptr_t end = 0;
        bool operator==(const Range&) const = default;
    };
    /// The mappings of `file` in `smaps` (the text of /proc/self/smaps) whose pages can be
    /// dropped without losing anything: private, never writable and holding no page of
    /// their own (a copied page, such as relocated data, lives only in memory).
    static std::vector<Range> droppableMappings(const QByteArray& smaps, const QByteArray& file);
    /// Whether `path` is a library that only comes along with another one and that nothing of
    /// ours calls, so that the loader alone read its pages.
    static bool isUncalledLibrary(std::string_view path);
    /// Whether `path` is a library or font file that only runs or is read when a text is laid
    /// out, a glyph drawn or the sound server sends news, none of which happens at rest.
    static bool isIdleAtRest(std::string_view path);
    /// Whether `path` is one of fontconfig's cache files, which fontconfig maps shared and
    /// reads only when a font is looked up.
    static bool isFontCache(std::string_view path);
    /// The same for every file whose path `wanted` accepts, and also the read-only shared
    /// mappings of the files `wantedShared` accepts.
    static std::vector<Range> droppableMappings(const QByteArray& smaps,
                                                const std::function<bool(std::string_view)>& wanted,
                                                const std::function<bool(std::string_view)>& wantedShared = {});

    /// How long after start() the launch counts as settled, and how often a busy trim looks again.
    static constexpr double kSettleSeconds = 3.0;

signals:
    void ran();

private:
    void attempt();

    Clock& m_clock;
    std::function<bool()> m_busy;
    Step m_step;
    bool m_started = false;
    bool m_ran = false;
};

} // namespace Platform
