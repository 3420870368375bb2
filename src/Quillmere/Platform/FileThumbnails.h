#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QUrl>

#include <functional>

namespace Platform {

/// The picture that stands for a file, and where it came from.
struct FilePicture {
    enum class Source {
        None, ///< nothing could be made
        Thumbnail, ///< the desktop's thumbnail cache
        Image, ///< the file itself, read as an image
        Icon, ///< the icon of the file's type
    };
    QImage image;
    Source source = Source::None;
};

/// Pictures of files: a thumbnail where one can be had, else the icon of the file's type.
/// GUI thread only; the reading runs on Qt's thread pool.
class FileThumbnails : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    using Done = std::function<void(const FilePicture&)>;

    /// Asks for the picture of the file at `url`, fitted within `size` pixels with its aspect
    /// ratio kept: its thumbnail, else its type's icon. `done` runs later on the GUI thread,
    /// never inside this call, and not at all once `asker` is gone or has asked again (only
    /// an asker's newest request is answered).
    virtual void request(const QUrl& url, QSize size, QObject* asker, Done done) = 0;
    /// The icon of the file's type, told from its name (a folder's for a folder), fitted
    /// within `size` pixels; at once, for showing until the thumbnail comes.
    virtual QImage icon(const QUrl& url, QSize size) = 0;
};

} // namespace Platform
