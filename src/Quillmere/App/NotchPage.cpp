/*
 * Maps notch pages to their stored names and back, singly or as lists. Lookup by name runs through
 * allCases() and toString(), so each name is spelled in one place and both directions stay in
 * step.
 */
#include "App/NotchPage.h"

namespace NotchPages {

// The order here is the default page order; a page missing from this list can't be found by
// fromString().
const QList<NotchPage>& allCases()
{
    static const QList<NotchPage> cases{NotchPage::Music, NotchPage::Timers, NotchPage::Calendar,
                                        NotchPage::Agents, NotchPage::Files, NotchPage::Windows,
                                        NotchPage::Stats, NotchPage::Mirror};
    return cases;
}

QString toString(NotchPage page)
{
    switch (page) {
    case NotchPage::Music: return QStringLiteral("music");
    case NotchPage::Timers: return QStringLiteral("timers");
    case NotchPage::Calendar: return QStringLiteral("calendar");
    case NotchPage::Agents: return QStringLiteral("agents");
    case NotchPage::Files: return QStringLiteral("files");
    case NotchPage::Windows: return QStringLiteral("windows");
    case NotchPage::Stats: return QStringLiteral("stats");
    case NotchPage::Mirror: return QStringLiteral("mirror");
    }
    return {};
}

// The match is exact and case-sensitive: "music" gives Music, "Music" gives nullopt.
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

// Order and duplicates are kept and unknown names skipped: "files", "clock", "music" becomes
// Files, Music.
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
