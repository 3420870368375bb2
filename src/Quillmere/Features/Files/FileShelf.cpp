#include "Features/Files/FileShelf.h"

#include "Platform/Log.h"
#include "Platform/QmlInstances.h"
#include "Platform/UserDefaults.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QImageReader>
#include <QVariantMap>

FileShelf::FileShelf(Platform::UserDefaults& defaults, QObject* parent) : QObject(parent), m_defaults(defaults)
{
    const QStringList paths = m_defaults.stringList(QString::fromLatin1(kKey)).value_or(QStringList());
    QList<ShelfItem> items;
    for (const QString& path : paths) {
        // A file that is gone is left out rather than shown broken; the stored list keeps its
        // path until the next change.
        if (!path.isEmpty() && QFileInfo::exists(path))
            items.append({QUuid::createUuid(), QUrl::fromLocalFile(path)});
    }
    m_items = items;
}

FileShelf* FileShelf::create(QQmlEngine* engine, QJSEngine*)
{
    return Platform::QmlInstances::create<FileShelf>(engine);
}

QVariantList FileShelf::itemList() const
{
    QVariantList out;
    out.reserve(m_items.size());
    for (const ShelfItem& item : m_items) {
        out.append(QVariantMap{
            {QStringLiteral("id"), item.id.toString(QUuid::WithoutBraces)},
            {QStringLiteral("url"), item.url},
            {QStringLiteral("path"), item.url.toLocalFile()},
            {QStringLiteral("name"), item.url.fileName()},
            {QStringLiteral("selected"), m_selection.contains(item.id)},
            {QStringLiteral("image"),
             QImageReader::supportedImageFormats().contains(
                 QFileInfo(item.url.fileName()).suffix().toLower().toUtf8())},
        });
    }
    return out;
}

QList<ShelfItem> FileShelf::ownItems() const
{
    QList<ShelfItem> own = m_hidden;
    for (const ShelfItem& item : m_items) {
        if (!m_demoIds.contains(item.id))
            own.append(item);
    }
    return own;
}

void FileShelf::save()
{
    QStringList paths;
    for (const ShelfItem& item : ownItems())
        paths.append(item.url.toLocalFile());
    m_defaults.setValue(QString::fromLatin1(kKey), paths);
}

void FileShelf::add(const QList<QUrl>& urls)
{
    QSet<QUrl> known;
    for (const ShelfItem& item : m_items)
        known.insert(item.url);
    for (const ShelfItem& item : m_hidden)
        known.insert(item.url);
    qsizetype added = 0;
    for (const QUrl& url : urls) {
        // Only local files can be kept as paths; a file dropped twice at once is kept once.
        if (!url.isLocalFile() || known.contains(url))
            continue;
        known.insert(url);
        m_items.append({QUuid::createUuid(), url});
        ++added;
    }
    if (added > 0)
        emit itemsChanged();
    save();
    Log::info(QStringLiteral("Shelf: added %1 file(s)").arg(added));
}

void FileShelf::remove(const QUuid& id)
{
    const bool removed = m_items.removeIf([&id](const ShelfItem& item) { return item.id == id; }) > 0;
    m_demoIds.remove(id);
    if (m_selection.remove(id))
        emit selectionChanged();
    if (removed)
        emit itemsChanged();
    save();
}

void FileShelf::clear()
{
    const bool hadItems = !m_items.isEmpty();
    m_items.clear();
    m_demoIds.clear();
    if (!m_selection.isEmpty()) {
        m_selection.clear();
        emit selectionChanged();
    }
    if (hadItems)
        emit itemsChanged();
    save();
}

void FileShelf::toggle(const QUuid& id)
{
    if (!m_selection.remove(id))
        m_selection.insert(id);
    emit selectionChanged();
    emit itemsChanged();
}

void FileShelf::open(const QString& id) const
{
    const QUuid uuid = QUuid::fromString(id);
    for (const ShelfItem& item : m_items) {
        if (item.id == uuid && item.url.isLocalFile())
            QDesktopServices::openUrl(item.url);
    }
}

void FileShelf::showDemo(const QList<QUrl>& urls)
{
    m_hidden = ownItems();
    m_items.clear();
    m_demoIds.clear();
    for (const QUrl& url : urls) {
        const ShelfItem item{QUuid::createUuid(), url};
        m_items.append(item);
        m_demoIds.insert(item.id);
    }
    emit itemsChanged();
}

void FileShelf::endDemo()
{
    if (m_demoIds.isEmpty() && m_hidden.isEmpty())
        return;
    m_items = ownItems();
    m_hidden.clear();
    m_demoIds.clear();
    emit itemsChanged();
}

QList<QUrl> FileShelf::targets() const
{
    QList<QUrl> selected;
    QList<QUrl> all;
    for (const ShelfItem& item : m_items) {
        all.append(item.url);
        if (m_selection.contains(item.id))
            selected.append(item.url);
    }
    return selected.isEmpty() ? all : selected;
}
