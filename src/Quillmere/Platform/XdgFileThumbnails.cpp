#include "Platform/XdgFileThumbnails.h"

#include "NotchCore/ThumbnailNames.h"
#include "Platform/Log.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QIcon>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPointer>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace Platform {

namespace {

QImage fitted(QImage image, QSize size)
{
    if (image.isNull() || (image.width() <= size.width() && image.height() <= size.height()))
        return image;
    return image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The cached picture of `path`, when one is there and still describes the file as it is.
QImage cachedThumbnail(const QFileInfo& file, QSize size, const QString& cacheRoot)
{
    const QString path = file.absoluteFilePath();
    // The desktop names entries by the URI as GLib writes it; some programs write it the way
    // QUrl does, which differs for a few characters.
    QStringList uris{QString::fromStdString(NotchCore::thumbnailUri(path.toStdString()))};
    const QString qtUri = QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
    if (qtUri != uris.first())
        uris << qtUri;
    const qint64 mtime = file.lastModified().toSecsSinceEpoch();
    const int edge = qMax(size.width(), size.height());
    for (const NotchCore::ThumbnailFlavour& flavour : NotchCore::thumbnailFlavours(edge)) {
        const QString folder =
            cacheRoot + QLatin1Char('/') + QString::fromLatin1(flavour.folder.data(), qsizetype(flavour.folder.size()));
        for (const QString& uri : std::as_const(uris)) {
            const QByteArray md5 = QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex();
            const QString entry = folder + QLatin1Char('/') + QString::fromLatin1(md5) + QStringLiteral(".png");
            if (!QFileInfo::exists(entry))
                continue;
            QImage image(entry, "PNG");
            if (image.isNull() || image.text(QStringLiteral("Thumb::URI")) != uri)
                continue;
            bool ok = false;
            // Written as whole seconds; a few writers add a fraction.
            const double stamp = image.text(QStringLiteral("Thumb::MTime")).toDouble(&ok);
            if (!ok || qint64(stamp) != mtime)
                continue;
            return fitted(image, size);
        }
    }
    return {};
}

QImage readImage(const QString& path, QSize size)
{
    QImageReader reader(path);
    // Photos carry their orientation apart from the pixels; show them upright.
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && (full.width() > size.width() || full.height() > size.height())) {
        // Decoders that can shrink while reading (JPEG) then never hold the full picture.
        const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        const QSize bound = turned ? size.transposed() : size;
        reader.setScaledSize(full.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    return fitted(reader.read(), size);
}

QStringList iconNamesOf(const QMimeType& type, bool folder)
{
    QStringList names;
    if (type.isValid()) {
        names << type.iconName() << type.genericIconName();
    }
    names << (folder ? QStringLiteral("folder") : QStringLiteral("text-x-generic"));
    names.removeAll(QString());
    names.removeDuplicates();
    return names;
}

} // namespace

XdgFileThumbnails::XdgFileThumbnails(QString cacheRoot, QObject* parent)
    : FileThumbnails(parent), m_cacheRoot(std::move(cacheRoot))
{
    if (m_cacheRoot.isEmpty())
        m_cacheRoot =
            QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/thumbnails");
}

XdgFileThumbnails::Found XdgFileThumbnails::find(const QString& path, QSize size, const QString& cacheRoot)
{
    Found found;
    const QFileInfo file(path);
    found.folder = file.isDir();
    static const QMimeDatabase mimes;
    const QMimeType type =
        file.exists() ? mimes.mimeTypeForFile(file) : mimes.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    if (file.exists()) {
        found.image = cachedThumbnail(file, size, cacheRoot);
        if (!found.image.isNull()) {
            found.source = FilePicture::Source::Thumbnail;
            return found;
        }
        if (file.isFile() && type.name().startsWith(QLatin1String("image/"))) {
            found.image = readImage(path, size);
            if (!found.image.isNull()) {
                found.source = FilePicture::Source::Image;
                return found;
            }
        }
    }
    found.iconNames = iconNamesOf(type, found.folder);
    return found;
}

void XdgFileThumbnails::request(const QUrl& url, QSize size, QObject* asker, Done done)
{
    if (!asker || !done)
        return;
    const quint64 ticket = ++m_tickets;
    if (!m_latest.contains(asker)) {
        connect(asker, &QObject::destroyed, this, [this, asker] { m_latest.remove(asker); });
    }
    m_latest.insert(asker, ticket);
    if (size.isEmpty())
        size = QSize(1, 1);

    if (!url.isLocalFile()) {
        Found none;
        none.iconNames =
            iconNamesOf(QMimeDatabase().mimeTypeForFile(url.fileName(), QMimeDatabase::MatchExtension), false);
        QMetaObject::invokeMethod(
            this, [this, asker, ticket, none, size, done] { deliver(asker, ticket, none, size, done); },
            Qt::QueuedConnection);
        return;
    }

    // The watcher hands the result over through the event loop even when the work is done by
    // the time it is watched, so `done` never runs inside this call.
    auto* watcher = new QFutureWatcher<Found>(this);
    connect(watcher, &QFutureWatcher<Found>::finished, this, [this, watcher, asker, ticket, size, done] {
        watcher->deleteLater();
        deliver(asker, ticket, watcher->result(), size, done);
    });
    const QString path = url.toLocalFile();
    const QString cacheRoot = m_cacheRoot;
    watcher->setFuture(QtConcurrent::run([path, size, cacheRoot] {
        try {
            return find(path, size, cacheRoot);
        } catch (const std::exception& e) {
            Log::info(QStringLiteral("FileThumbnails: reading the picture of a file failed: ")
                      + QString::fromUtf8(e.what()));
        } catch (...) {
            Log::info(QStringLiteral("FileThumbnails: reading the picture of a file failed"));
        }
        return Found{};
    }));
}

void XdgFileThumbnails::deliver(QObject* asker, quint64 ticket, const Found& found, QSize size, const Done& done)
{
    // An asker that is gone has left m_latest; one that asked again holds a newer ticket.
    if (m_latest.value(asker) != ticket)
        return;
    FilePicture picture;
    if (!found.image.isNull()) {
        picture.image = found.image;
        picture.source = found.source;
    } else {
        // The icon theme is not safe to use off the GUI thread.
        picture.image = iconImage(found.iconNames, found.folder, size);
        picture.source = picture.image.isNull() ? FilePicture::Source::None : FilePicture::Source::Icon;
    }
    done(picture);
}

QImage XdgFileThumbnails::icon(const QUrl& url, QSize size)
{
    if (size.isEmpty())
        size = QSize(1, 1);
    const QFileInfo file(url.isLocalFile() ? url.toLocalFile() : url.fileName());
    const bool folder = url.isLocalFile() && file.isDir();
    static const QMimeDatabase mimes;
    // From the name alone: reading the file's first bytes could stall the GUI thread.
    const QMimeType type = folder ? mimes.mimeTypeForName(QStringLiteral("inode/directory"))
                                  : mimes.mimeTypeForFile(file.fileName(), QMimeDatabase::MatchExtension);
    return iconImage(iconNamesOf(type, folder), folder, size);
}

QImage XdgFileThumbnails::iconImage(const QStringList& names, bool folder, QSize size) const
{
    QIcon icon;
    for (const QString& name : names) {
        icon = QIcon::fromTheme(name);
        if (!icon.isNull())
            break;
    }
    // Without an icon theme that has any of them, the style's own file and folder pictures.
    if (icon.isNull() && qobject_cast<QApplication*>(QCoreApplication::instance()))
        icon = QFileIconProvider().icon(folder ? QAbstractFileIconProvider::Folder : QAbstractFileIconProvider::File);
    if (icon.isNull())
        return {};
    return icon.pixmap(size, 1.0).toImage();
}

} // namespace Platform
