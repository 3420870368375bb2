#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace Platform {

/// One desktop notification of this program.
struct Notification {
    /// A button the notification offers.
    struct Action {
        /// Reported back by Notifier::actionInvoked; "default" is a click on the notification.
        QString key;
        QString label;
    };

    /// Our identifier: posting again with the same one replaces the notification shown.
    QString id;
    /// Plain text.
    QString summary;
    /// Plain text; text from outside is safe here (it is escaped where the server reads markup).
    QString body;
    /// A themed icon name; empty for the program's own.
    QString icon;
    /// Whether the desktop's usual notification sound may play.
    bool sound = true;
    QList<Action> actions;
};

/// Shows and withdraws this program's desktop notifications. GUI thread only.
class Notifier : public QObject {
    Q_OBJECT

public:
    /// Why a notification went away.
    enum class CloseReason { Expired, Dismissed, Withdrawn, Other };
    Q_ENUM(CloseReason)

    using QObject::QObject;

    /// Asks the user's permission to notify, where the desktop has such a permission.
    virtual void requestAuthorization() = 0;
    /// Shows the notification at once. A failure is logged and otherwise ignored.
    virtual void post(const Notification& notification) = 0;
    /// Withdraws the notification with this id, also one still on its way to the desktop;
    /// nothing when there is none.
    virtual void remove(const QString& id) = 0;

signals:
    /// The notification went away by the user, the desktop or its time running out (not
    /// after remove()); it is no longer ours to withdraw.
    void closed(const QString& id, Platform::Notifier::CloseReason reason);
    /// The user chose one of its actions.
    void actionInvoked(const QString& id, const QString& actionKey);
};

} // namespace Platform
