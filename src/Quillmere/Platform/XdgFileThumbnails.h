#pragma once

#include "Platform/FileThumbnails.h"

#include <QHash>
#include <QString>

namespace Platform {

/// File pictures from the desktop's shared thumbnail cache (normal, large, x-large and
/// xx-large under $XDG_CACHE_HOME/thumbnails, named by the MD5 of the file's URI and taken
/// only while their Thumb::URI and Thumb::MTime match the file), else from the file itself
/// when it is an image (its Exif orientation applied), else the icon of its type from the
/// desktop's icon theme, with the generic icons as fallbacks.
class XdgFileThumbnails final : public FileThumbnails {
    Q_OBJECT

public:
    /// `cacheRoot`: the thumbnail cache; empty for the user's.
    explicit XdgFileThumbnails(QString cacheRoot = {}, QObject* parent = nullptr);

    void request(const QUrl& url, QSize size, QObject* asker, Done done) override;
    QImage icon(const QUrl& url, QSize size) override;

    /// What the thread pool finds for a file: a picture, or the icon names to look up.
    struct Found {
        QImage image;
        FilePicture::Source source = FilePicture::Source::None;
        QStringList iconNames;
        bool folder = false;
    };
    /// The blocking part of request(), for a worker thread.
    static Found find(const QString& path, QSize size, const QString& cacheRoot);

private:
    void deliver(QObject* asker, quint64 ticket, const Found& found, QSize size, const Done& done);
    QImage iconImage(const QStringList& names, bool folder, QSize size) const;

    QString m_cacheRoot;
    quint64 m_tickets = 0;
    QHash<QObject*, quint64> m_latest;
};

} // namespace Platform
