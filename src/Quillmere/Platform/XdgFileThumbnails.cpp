/*
 * Finds a picture for a file: a cached desktop thumbnail first, then the decoded image itself, and
 * otherwise an icon by MIME type. request() numbers each call and runs find() on a worker thread,
 * and the result comes back through the event loop to deliver(), which drops outdated answers and
 * calls the asker's callback. Theme icons are looked up only in iconImage(), so find() returns
 * icon names rather than an icon. icon() skips cache and decoding and answers at once from the
 * name and the folder check.
 */
#include "Platform/XdgFileThumbnails.h"

#include "NotchCore/ThumbnailNames.h"
#include "Platform/Log.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QIcon>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace Platform {

namespace {

// Only shrinks, keeping the proportions: 512x256 into 128x128 gives 128x64, while a 64x64 picture
// comes back unchanged. A null image passes through, so callers can test the result once.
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
    // Whole seconds, because the entry's stamp is compared in that unit below.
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
            // The file name is only a hash of the URI, so the URI stored inside must match too. A
            // mismatch or an unreadable PNG just moves on to the next spelling or folder.
            if (image.isNull() || image.text(QStringLiteral("Thumb::URI")) != uri)
                continue;
            bool ok = false;
            // Written as whole seconds; a few writers add a fraction.
            const double stamp = image.text(QStringLiteral("Thumb::MTime")).toDouble(&ok);
            // The cast drops a fraction, so a stamp of 1700000000.25 matches a file changed at
            // 1700000000. Any other second means the file has changed since, and the entry is
            // passed over.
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
    // Known from the header without decoding. Where the format does not tell it, the picture is
    // read in full and fitted() shrinks it at the end.
    const QSize full = reader.size();
    if (full.isValid() && (full.width() > size.width() || full.height() > size.height())) {
        // Decoders that can shrink while reading (JPEG) then never hold the full picture.
        const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        // Scaling happens before the turn, so the bound is turned as well. A photo stored as
        // 4000x3000 with a quarter turn, wanted within 100x200, is bounded by 200x100, read as
        // 133x100 and ends up 100x133. The flag is also set in the 270 degree and mirrored quarter
        // turns.
        const QSize bound = turned ? size.transposed() : size;
        // A very flat picture would otherwise lose a side: 10000x10 scaled into 100x100 comes to
        // 100x0, which is raised to 100x1.
        reader.setScaledSize(full.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    return fitted(reader.read(), size);
}

// Ordered from the most specific name to the most general, since iconImage() takes the first one
// the theme has. An invalid type leaves just the closing fallback name.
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

// Without an icon theme that has any of the names: a plain page or folder of our own.
QImage plainIcon(bool folder, QSize size)
{
    // The icon is square on the shorter side: 48x32 gives a side of 32, and the shapes below are
    // then drawn on a 16 by 16 grid with a unit of 2 pixels.
    const int side = qMax(8, qMin(size.width(), size.height()));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x55, 0x55, 0x55), qMax(1.0, side / 32.0)));
    const qreal unit = side / 16.0;
    if (folder) {
        painter.setBrush(QColor(0x8a, 0xa6, 0xc8));
        QPainterPath shape;
        shape.moveTo(unit, 3 * unit);
        shape.lineTo(6 * unit, 3 * unit);
        shape.lineTo(7.5 * unit, 4.5 * unit);
        shape.lineTo(15 * unit, 4.5 * unit);
        shape.lineTo(15 * unit, 13.5 * unit);
        shape.lineTo(unit, 13.5 * unit);
        shape.closeSubpath();
        painter.drawPath(shape);
    } else {
        painter.setBrush(QColor(0xf4, 0xf4, 0xf4));
        QPainterPath page;
        page.moveTo(3 * unit, unit);
        page.lineTo(10 * unit, unit);
        page.lineTo(13 * unit, 4 * unit);
        page.lineTo(13 * unit, 15 * unit);
        page.lineTo(3 * unit, 15 * unit);
        page.closeSubpath();
        painter.drawPath(page);
        painter.drawPolyline(
            QPolygonF{QPointF(10 * unit, unit), QPointF(10 * unit, 4 * unit), QPointF(13 * unit, 4 * unit)});
    }
    // Painting is finished before the image is returned, as the painter itself lives until the end
    // of the function.
    painter.end();
    return image;
}

} // namespace

XdgFileThumbnails::XdgFileThumbnails(QString cacheRoot, QObject* parent)
    : FileThumbnails(parent), m_cacheRoot(std::move(cacheRoot))
{
    if (m_cacheRoot.isEmpty())
        m_cacheRoot =
            QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/thumbnails");
}

// Runs on a worker thread and works from its arguments alone, without the object that asked. The
// cheaper sources come first, and icon names are filled in only when no picture was found. A path
// that does not exist gets its type from the extension and goes straight to the icon names.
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
        // isFile() keeps folders and special files such as pipes away from the decoder.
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

// Each asker has one current request: a newer one replaces the older, whose `done` is then not
// called. An asker destroyed in the meantime gets no call either.
void XdgFileThumbnails::request(const QUrl& url, QSize size, QObject* asker, Done done)
{
    if (!asker || !done)
        return;
    const quint64 ticket = ++m_tickets;
    // The entry stays after delivery, so the destroyed signal is connected once per asker and not
    // again with every request.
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
        // Queued although the answer is ready, so that here too `done` runs only after this call
        // has returned.
        QMetaObject::invokeMethod(
            this, [this, asker, ticket, none, size, done] { deliver(asker, ticket, none, size, done); },
            Qt::QueuedConnection);
        return;
    }

    // The watcher hands the result over through the event loop even when the work is done by
    // the time it is watched, so `done` never runs inside this call.
    auto* watcher = new QFutureWatcher<Found>(this);
    // Connected before setFuture(), so that a job that finishes quickly is not missed.
    // deleteLater() waits for the event loop, which leaves the result readable in the next line.
    connect(watcher, &QFutureWatcher<Found>::finished, this, [this, watcher, asker, ticket, size, done] {
        watcher->deleteLater();
        deliver(asker, ticket, watcher->result(), size, done);
    });
    const QString path = url.toLocalFile();
    // The job gets copies and not `this`, so it can outlive the object.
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
        // An empty result still gets an answer: with no image and no names, deliver() ends up with
        // the plain drawn icon.
        return Found{};
    }));
}

// With tickets 5 and 6 from one asker, the result for 5 is dropped whether it arrives before or
// after that for 6. The asker is used here only as a key and is not dereferenced.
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
    // A remote URL contributes just its file name, and the folder check below is skipped for it,
    // so a local file of the same name cannot influence the icon.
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
    if (icon.isNull())
        return plainIcon(folder, size);
    // At a ratio of 1.0 the size counts in real pixels, whatever the screen's scaling.
    return icon.pixmap(size, 1.0).toImage();
}

} // namespace Platform
