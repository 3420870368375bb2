#pragma once

#include "Platform/DeviceShare.h"

#include <QPointer>

namespace Testing {

/// Send to Device as the test sets it up: whether it is available, the devices it lists and
/// the outcome of a send. Sends are recorded; answers come through the event loop.
class FakeDeviceShare final : public Platform::DeviceShare {
public:
    struct Sent {
        QList<QUrl> files;
        QString targetId;
    };

    bool isAvailable() const override { return available; }
    void targets(QObject* context, TargetsDone done) override
    {
        QPointer<QObject> guard(context);
        const QList<Target> list = available ? devices : QList<Target>();
        QMetaObject::invokeMethod(
            this,
            [guard, done, list] {
                if (guard)
                    done(list);
            },
            Qt::QueuedConnection);
    }
    void send(const QList<QUrl>& files, const QString& targetId, QObject* context, SendDone done) override
    {
        sent << Sent{files, targetId};
        QPointer<QObject> guard(context);
        const Outcome result = available ? outcome : Outcome::Unavailable;
        const QString text = detail;
        QMetaObject::invokeMethod(
            this,
            [guard, done, result, text] {
                if (guard)
                    done(result, text);
            },
            Qt::QueuedConnection);
    }

    bool available = true;
    QList<Target> devices;
    Outcome outcome = Outcome::Sent;
    QString detail;
    QList<Sent> sent;
};

} // namespace Testing
