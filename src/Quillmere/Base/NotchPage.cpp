#include "Base/NotchPage.h"

namespace NotchPages {

const QList<NotchPage>& allCases()
{
    static const QList<NotchPage> cases{NotchPage::music, NotchPage::timers,  NotchPage::calendar, NotchPage::agents,
                                        NotchPage::files, NotchPage::windows, NotchPage::stats,    NotchPage::mirror};
    return cases;
}

QString toString(NotchPage page)
{
    switch (page) {
    case NotchPage::music:
        return QStringLiteral("music");
    case NotchPage::timers:
        return QStringLiteral("timers");
    case NotchPage::calendar:
        return QStringLiteral("calendar");
    case NotchPage::agents:
        return QStringLiteral("agents");
    case NotchPage::files:
        return QStringLiteral("files");
    case NotchPage::windows:
        return QStringLiteral("windows");
    case NotchPage::stats:
        return QStringLiteral("stats");
    case NotchPage::mirror:
        return QStringLiteral("mirror");
    }
    return {};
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
