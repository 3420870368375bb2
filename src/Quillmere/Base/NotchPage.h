#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// The pages of the open notch. The enumeration lives in a namespace so that it carries Qt
/// cases as `NotchPage.music`; C++ uses `NotchPage::music` through the alias below. The raw
/// strings ("music", ...), which are also what the preferences store.
namespace NotchPages {
Q_NAMESPACE
QML_NAMED_ELEMENT(NotchPage)

enum class NotchPage { music, timers, calendar, agents, files, windows, stats, mirror };
Q_ENUM_NS(NotchPage)

/// A page's one entry: what the notch needs to show it, besides the page's own room. Adding
/// a page means an enumeration value above and a row in NotchPage.cpp.
struct PageEntry {
    NotchPage page;
    const char* raw; // also what the preferences store
    const char* symbol; // the open header's symbol
    const char* title; // the open header's title
    const char* file; // the page's QML file, relative to src/Quillmere
    double width; // the open body, for pages whose size follows no state of their own
    double height;
    double top; // the page's padding in the open body, likewise
    double leading;
    double bottom;
    double trailing;
};

/// The row of `page`.
const PageEntry& entry(NotchPage page);

/// Every page in case order: the default page list.
const QList<NotchPage>& allCases();
QString toString(NotchPage page);
/// The page whose raw string is `raw`; nothing for any other text.
std::optional<NotchPage> fromString(const QString& raw);

QStringList toStrings(const QList<NotchPage>& pages);
/// The pages named by `raws`, in order; texts that name no page are skipped.
QList<NotchPage> fromStrings(const QStringList& raws);

} // namespace NotchPages

using NotchPages::NotchPage;
