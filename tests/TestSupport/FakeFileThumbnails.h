#pragma once

#include "Platform/FileThumbnails.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>

namespace Testing {

/// File pictures the test sets per URL (none for others). Answers come through the event
/// loop, only for an asker's newest request, as the real one's do.
class FakeFileThumbnails final : public Platform::FileThumbnails {
public:
    void request(const QUrl& url, QSize size, QObject* asker, Done done) override
    {
        requests << url;
        lastSize = size;
        const quint64 ticket = ++m_tickets;
        m_latest.insert(asker, ticket);
        const Platform::FilePicture picture = pictures.value(url);
        QPointer<QObject> guard(asker);
        QMetaObject::invokeMethod(
            this,
            [this, guard, asker, ticket, picture, done] {
                if (guard && m_latest.value(asker) == ticket)
                    done(picture);
            },
            Qt::QueuedConnection);
    }
    QImage icon(const QUrl& url, QSize size) override
    {
        iconRequests << url;
        QImage image(size, QImage::Format_ARGB32);
        image.fill(iconColour);
        return image;
    }

    QHash<QUrl, Platform::FilePicture> pictures;
    QColor iconColour = Qt::gray;
    QList<QUrl> requests;
    QList<QUrl> iconRequests;
    QSize lastSize;

private:
    quint64 m_tickets = 0;
    QHash<QObject*, quint64> m_latest;
};

} // namespace Testing
