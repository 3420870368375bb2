#pragma once

#include <QImage>
#include <QObject>
#include <QQmlParserStatus>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

/// Loads the picture of a capture toast through CaptureWatcher::thumbnail(). A load starts
/// when the object is complete and again whenever `url` changes; a result is taken on the GUI
/// thread only while it is still for the current url, and replaces `image` also when it is
/// none. Until then the previous image stays.
class CaptureThumbLoader : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(bool video READ video WRITE setVideo NOTIFY videoChanged)
    /// The picture as a QImage; undefined while there is none.
    Q_PROPERTY(QVariant image READ imageValue NOTIFY imageChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)

public:
    explicit CaptureThumbLoader(QObject* parent = nullptr);

    QUrl url() const { return m_url; }
    void setUrl(const QUrl& value);
    bool video() const { return m_video; }
    void setVideo(bool value);
    QImage image() const { return m_image; }
    QVariant imageValue() const { return m_image.isNull() ? QVariant() : QVariant(m_image); }
    bool hasImage() const { return !m_image.isNull(); }

    void classBegin() override;
    void componentComplete() override;

signals:
    void urlChanged();
    void videoChanged();
    void imageChanged();
    /// A load finished and its result was taken, with or without a picture.
    void loaded();

private:
    void load();
    void apply(quint64 generation, const QImage& image);

    QUrl m_url;
    bool m_video = false;
    QImage m_image;
    bool m_complete = true;
    quint64 m_generation = 0;
};
