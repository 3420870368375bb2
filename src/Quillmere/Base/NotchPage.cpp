/*
 * Answers lookups about the notch's pages from one table. entry finds a row by its enumeration
 * value, allCases takes its order from the rows, and the string conversions build on these two, so
 * a new row reaches all of them without further edits.
 */
#include "Base/NotchPage.h"

namespace NotchPages {

namespace {
// The pages in case order.
constexpr PageEntry kPages[] = {
    {NotchPage::music, "music", "music.note", "Music", "Features/Music/HostedMusicPage.qml", 460, 230, 20, 20, 20, 20},
    {NotchPage::timers, "timers", "clock.fill", "Timer", "Features/Timers/HostedTimersPage.qml", 602, 219, 8, 20, 20,
     20},
    {NotchPage::calendar, "calendar", "calendar", "Calendar", "Features/Calendar/HostedCalendarPage.qml", 602, 240, 2,
     20, 12, 12},
    {NotchPage::agents, "agents", "sparkles", "Agents", "Features/Agents/HostedAgentsPage.qml", 602, 240, 8, 20, 20,
     20},
    {NotchPage::files, "files", "tray.fill", "Files", "Features/Files/HostedFilesPage.qml", 602, 240, 8, 12, 12, 12},
    {NotchPage::windows, "windows", "square.grid.2x2.fill", "Windows", "Features/Windows/HostedWindowsPage.qml", 460,
     196, 8, 12, 12, 12},
    {NotchPage::stats, "stats", "gauge.with.dots.needle.50percent", "System", "Features/Stats/HostedStatsPage.qml", 602,
     176, 8, 12, 12, 12},
    {NotchPage::mirror, "mirror", "camera.fill", "Camera", "Features/Mirror/HostedMirrorPage.qml", 602, 240, 8, 12, 12,
     12},
};
} // namespace

const PageEntry& entry(NotchPage page)
{
    for (const PageEntry& row : kPages) {
        if (row.page == page)
            return row;
    }
    // Reached only when an enumeration value has no row. With assertions on, the program stops
    // here; without them the caller gets the music row, so the returned reference is valid either
    // way.
    Q_ASSERT_X(false, "NotchPages::entry", "a page without its row");
    return kPages[0];
}

const QList<NotchPage>& allCases()
{
    // Built from the table on the first call and shared afterwards, which is why callers get a
    // const reference.
    static const QList<NotchPage> cases = [] {
        QList<NotchPage> list;
        for (const PageEntry& row : kPages)
            list.append(row.page);
        return list;
    }();
    return cases;
}

QString toString(NotchPage page)
{
    return QString::fromLatin1(entry(page).raw);
}

std::optional<NotchPage> fromString(const QString& raw)
{
    for (NotchPage page : allCases()) {
        if (toString(page) == raw)
            return page;
    }
    return std::nullopt;
}

QStringList toStrings(const QList<NotchPage>& pages)
{
    QStringList raws;
    raws.reserve(pages.size());
    for (NotchPage page : pages)
        raws.append(toString(page));
    return raws;
}

// Duplicates are kept: "music", "x", "music" gives the music page twice, and a list without one
// known name gives an empty list.
QList<NotchPage> fromStrings(const QStringList& raws)
{
    QList<NotchPage> pages;
    for (const QString& raw : raws) {
        if (const auto page = fromString(raw))
            pages.append(*page);
    }
    return pages;
}

} // namespace NotchPages
