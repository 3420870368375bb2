#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace Platform {

/// Sending files to a nearby device (a paired phone or computer): the "Send to Device" of the
/// drawer. GUI thread only.
class DeviceShare : public QObject {
    Q_OBJECT

public:
    /// A device files can be sent to.
    struct Target {
        QString id;
        QString name;
        bool operator==(const Target&) const = default;
    };

    enum class Outcome {
        Sent, ///< every file was handed over for sending
        Unavailable, ///< this computer has no way to send to devices
        NoTarget, ///< the device is not reachable (or none was named)
        Failed, ///< the sending tool failed; the detail says how
    };

    using QObject::QObject;
    using TargetsDone = std::function<void(const QList<Target>& targets)>;
    using SendDone = std::function<void(Outcome outcome, const QString& detail)>;

    /// Whether sending is possible at all on this computer.
    virtual bool isAvailable() const = 0;
    /// The devices reachable now (empty when sending is unavailable). `done` runs later on the
    /// GUI thread, never inside this call, and not once `context` is gone.
    virtual void targets(QObject* context, TargetsDone done) = 0;
    /// Sends local files to the device `targetId`, one after the other. `done` runs once, as
    /// for targets().
    virtual void send(const QList<QUrl>& files, const QString& targetId, QObject* context, SendDone done) = 0;
};

/// "sent", "unavailable", "noTarget", "failed".
QString toString(DeviceShare::Outcome outcome);

} // namespace Platform
