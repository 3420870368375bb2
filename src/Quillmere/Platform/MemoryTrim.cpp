#include "Platform/MemoryTrim.h"

#include <QFile>
#include <QQmlEngine>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <optional>

namespace Platform {

namespace {

// Unmaps the clean pages of the program's own file. They stay in the page cache, so code
// that runs again faults them back in without reading the disk; the rest become cache the
// kernel may reclaim first.
void dropStartOnlyPages()
{
    char exe[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe);
    if (length <= 0 || length == sizeof exe)
        return;
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return;
    // A read in one go: the file is generated as it is read and has no size to ask for.
    const QByteArray text = smaps.readAll();
    for (const MemoryTrim::Range& range : MemoryTrim::droppableMappings(text, QByteArray(exe, length)))
        ::madvise(reinterpret_cast<void*>(range.begin), range.end - range.begin, MADV_DONTNEED);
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
        ::malloc_trim(0);
        dropStartOnlyPages();
    };
}

std::vector<MemoryTrim::Range> MemoryTrim::droppableMappings(const QByteArray& smaps, const QByteArray& file)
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
    for (const QByteArray& line : smaps.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.first().isEmpty())
            continue;
        if (!fields.first().endsWith(':')) {
            // A mapping's head: "begin-end perms offset device inode path".
            finish();
            zeroCounts = 0;
            if (fields.size() < 6 || fields.mid(5).join(' ') != file)
                continue;
            const QByteArray& perms = fields.at(1);
            if (perms.size() != 4 || perms.at(1) == 'w' || perms.at(3) != 'p')
                continue;
            const QList<QByteArray> bounds = fields.first().split('-');
            bool beginOk = false, endOk = false;
            const Range range{bounds.value(0).toULongLong(&beginOk, 16), bounds.value(1).toULongLong(&endOk, 16)};
            if (beginOk && endOk && range.begin < range.end)
                current = range;
        } else if (current && (fields.first() == "Anonymous:" || fields.first() == "Swap:")) {
            if (fields.value(1) == "0")
                ++zeroCounts;
            else
                current.reset();
        }
    }
    finish();
    return ranges;
}

} // namespace Platform
