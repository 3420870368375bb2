#pragma once

#include <QImage>
#include <QObject>
#include <QQmlParserStatus>
#include <QSize>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

/// The picture of one drawer file for its tile: the icon of its type at once, then its
/// thumbnail when one can be made. The pictures come from the engine's
/// Platform::FileThumbnails; without one there is no picture.
class FilePicture : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QSize size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(QVariant image READ image NOTIFY imageChanged)
    /// The image is a thumbnail (shown filling the tile) rather than a type icon (fitted).
    Q_PROPERTY(bool thumbnail READ thumbnail NOTIFY imageChanged)

public:
    using QObject::QObject;

    QUrl url() const { return m_url; }
    void setUrl(const QUrl& url);
    QSize size() const { return m_size; }
    void setSize(QSize size);
    QVariant image() const { return m_image.isNull() ? QVariant() : QVariant(m_image); }
    bool thumbnail() const { return m_thumbnail; }

    void classBegin() override { }
    void componentComplete() override;

signals:
    void urlChanged();
    void sizeChanged();
    void imageChanged();

private:
    void load();

    QUrl m_url;
    QSize m_size{192, 192};
    QImage m_image;
    bool m_thumbnail = false;
    bool m_complete = false;
};
