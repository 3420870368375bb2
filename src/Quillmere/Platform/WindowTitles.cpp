/*
 * Picks a program's title in one pass over a list that must come topmost first.
 */
#include "Platform/WindowTitles.h"

namespace Platform {

std::optional<QString> WindowTitles::mainTitle(const QList<TopWindow>& windows, const QSet<qint64>& pids)
{
    const TopWindow* topmost = nullptr;
    for (const TopWindow& window : windows) {
        if (window.title.isEmpty() || window.pid <= 0 || !pids.contains(window.pid))
            continue;
        if (window.active)
            return window.title;
        // Keeps only the first match, and reads on because a later window may be the active one.
        if (!topmost)
            topmost = &window;
    }
    if (topmost)
        return topmost->title;
    return std::nullopt;
}

} // namespace Platform
