#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace Platform {

/// Opening files with their applications and showing them in the file manager. GUI thread
/// only.
class FileActions : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// Opens the file at `url` with its default application. Only local files that exist
    /// are opened; false, with a log line, for anything else or when nothing took it.
    virtual bool open(const QUrl& url) = 0;
    /// Shows the file at `url` in the file manager, selected where the file manager can do
    /// that, else opens its folder. False, with a log line, for a file that is not local or
    /// does not exist.
    virtual bool reveal(const QUrl& url) = 0;

    /// The text/uri-list form of `urls` (one encoded URL a line, CRLF line ends), as file
    /// drags carry them to other programs.
    static QByteArray uriList(const QList<QUrl>& urls);
};

} // namespace Platform
