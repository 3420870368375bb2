/*
 * Looks up a page's entry by its raw string and turns its fields into strings and a URL for QML.
 */
#include "Notch/PageLabels.h"

#include "Base/NotchPage.h"

namespace {
// Null for a text that names no page; callers must test it before reading a field.
const NotchPages::PageEntry* entryOf(const QString& raw)
{
    const auto page = NotchPages::fromString(raw);
    return page ? &NotchPages::entry(*page) : nullptr;
}
} // namespace

QString PageLabels::title(const QString& page)
{
    const NotchPages::PageEntry* row = entryOf(page);
    // Entry texts are read as Latin-1, so UTF-8 characters beyond ASCII would come out garbled.
    return row ? QString::fromLatin1(row->title) : QString();
}

QString PageLabels::symbol(const QString& page)
{
    const NotchPages::PageEntry* row = entryOf(page);
    return row ? QString::fromLatin1(row->symbol) : QString();
}

QUrl PageLabels::source(const QString& page)
{
    const NotchPages::PageEntry* row = entryOf(page);
    return row ? qmlFile(QString::fromLatin1(row->file)) : QUrl();
}

QStringList PageLabels::pages()
{
    return NotchPages::toStrings(NotchPages::allCases());
}

QUrl PageLabels::qmlFile(const QString& file)
{
    // The prefix ends in a slash, so the path must not start with one.
    return QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/") + file);
}
