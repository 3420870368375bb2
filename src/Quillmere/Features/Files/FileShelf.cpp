#include "Features/Files/FileShelf.h"

#include "Features/Files/ShelfModel.h"
#include "Platform/DeviceShare.h"
#include "Platform/FileActions.h"
#include "Platform/Log.h"
#include "Platform/QmlInstances.h"
#include "Platform/UserDefaults.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QVariantMap>

#include <utility>

FileShelf::FileShelf(Platform::UserDefaults& defaults, Wires wires, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_wires(wires)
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
    m_model = new ShelfModel(*this);
}

FileShelf::FileShelf(Platform::UserDefaults& defaults, QObject* parent) : FileShelf(defaults, Wires{}, parent)
{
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
            {QStringLiteral("uriList"), QString::fromUtf8(Platform::FileActions::uriList({item.url}))},
        });
    }
    return out;
}

// Hidden files come first, followed by whatever was added during a demo. Outside a demo m_hidden
// is empty and this is simply m_items.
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
    // Hidden files count as known too; otherwise a file dropped during a demo could appear twice
    // once the demo ends.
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
    // Runs even when nothing was added, and then still drops the stored paths of files that were
    // missing at load.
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
    // m_hidden is left alone, so clearing the shelf during a demo does not lose the user's own
    // files: the save below writes them again.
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
    // QSet::remove returns false when the id was not selected, which is the case where it has to
    // be inserted.
    if (!m_selection.remove(id))
        m_selection.insert(id);
    emit selectionChanged();
    // The entries of itemList() carry the selected flag, so the list has to be read again as well.
    emit itemsChanged();
}

// The pointer leads into m_items and holds only until that list changes. Text that is no valid id
// parses to a null id, which matches no item.
const ShelfItem* FileShelf::find(const QString& id) const
{
    const QUuid uuid = QUuid::fromString(id);
    for (const ShelfItem& item : m_items) {
        if (item.id == uuid)
            return &item;
    }
    return nullptr;
}

void FileShelf::open(const QString& id) const
{
    const ShelfItem* item = find(id);
    if (!item || !item->url.isLocalFile())
        return;
    // A shelf built without wires can still open files through the desktop, whereas reveal() does
    // nothing and canSend() is false.
    if (m_wires.files)
        m_wires.files->open(item->url);
    else
        QDesktopServices::openUrl(item->url);
}

void FileShelf::reveal(const QString& id) const
{
    if (const ShelfItem* item = find(id); item && m_wires.files)
        m_wires.files->reveal(item->url);
}

bool FileShelf::canSend() const
{
    return m_wires.devices && m_wires.devices->isAvailable();
}

void FileShelf::sendItem(const QString& id)
{
    if (const ShelfItem* item = find(id))
        send({item->url});
}

void FileShelf::sendDropped(const QList<QUrl>& urls)
{
    QList<QUrl> files;
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            files.append(url);
    }
    send(files);
}

void FileShelf::send(const QList<QUrl>& urls)
{
    if (urls.isEmpty() || !canSend())
        return;
    // The answer may come later, so the urls are captured by value.
    m_wires.devices->targets(this, [this, urls](const QList<Platform::DeviceShare::Target>& devices) {
        if (devices.isEmpty()) {
            Log::info(QStringLiteral("Send to Device unavailable (is a paired device reachable?)"));
            return;
        }
        if (devices.size() == 1) {
            deliver(urls, devices.first().id);
            return;
        }
        m_pendingSend = urls;
        QVariantList choices;
        for (const Platform::DeviceShare::Target& device : devices)
            choices.append(QVariantMap{{QStringLiteral("id"), device.id}, {QStringLiteral("name"), device.name}});
        emit deviceChoiceNeeded(choices);
    });
}

void FileShelf::sendTo(const QString& deviceId)
{
    // Takes the parked files and empties the slot in one step, so a second choice sends nothing.
    // An empty device id drops them without sending.
    const QList<QUrl> urls = std::exchange(m_pendingSend, {});
    if (!urls.isEmpty() && !deviceId.isEmpty())
        deliver(urls, deviceId);
}

void FileShelf::deliver(const QList<QUrl>& urls, const QString& deviceId)
{
    if (!m_wires.devices)
        return;
    // The callback keeps just the number of files, which is all its log line needs.
    m_wires.devices->send(
        urls, deviceId, this, [count = urls.size()](Platform::DeviceShare::Outcome outcome, const QString& detail) {
            if (outcome == Platform::DeviceShare::Outcome::Sent)
                Log::info(QStringLiteral("Send to Device: sent %1 file(s)").arg(count));
            else
                Log::info(QStringLiteral("Send to Device failed (%1): %2").arg(Platform::toString(outcome), detail));
        });
}

void FileShelf::showDemo(const QList<QUrl>& urls)
{
    // Must come before the two clears: ownItems() needs m_demoIds to leave out the entries of a
    // demo already running, and the old m_hidden to carry the user's files over.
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
    // With no demo entries and nothing hidden there is nothing to restore. If the user removed all
    // the demo entries, a non-empty m_hidden still brings the files back.
    if (m_demoIds.isEmpty() && m_hidden.isEmpty())
        return;
    // Has to run before the clears, since it reads both sets. With A and B hidden and C added
    // during the demo, the shelf becomes A, B, C.
    m_items = ownItems();
    m_hidden.clear();
    m_demoIds.clear();
    emit itemsChanged();
}

// No selection means the whole shelf: of A, B and C with B selected this gives B, and with none
// selected all three, in shelf order. Ids left in the selection for items no longer on show have
// no effect, because the loop goes over m_items.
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
