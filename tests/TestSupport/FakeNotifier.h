#pragma once

#include "Platform/Notifier.h"

#include <QStringList>

namespace Testing {

/// Keeps what the program shows instead of showing it; the test closes notifications and
/// presses their actions as the desktop would.
class FakeNotifier final : public Platform::Notifier {
public:
    using Notifier::Notifier;

    void requestAuthorization() override { ++authorizationRequests; }
    void post(const Platform::Notification& notification) override
    {
        posted.append(notification);
        shownIds.removeAll(notification.id);
        shownIds.append(notification.id);
    }
    void remove(const QString& id) override
    {
        removed.append(id);
        shownIds.removeAll(id);
    }

    /// The desktop closed a shown notification.
    void close(const QString& id, CloseReason reason = CloseReason::Dismissed)
    {
        if (shownIds.removeAll(id) > 0)
            emit closed(id, reason);
    }
    /// The user pressed an action of a shown notification.
    void invoke(const QString& id, const QString& actionKey)
    {
        if (shownIds.contains(id))
            emit actionInvoked(id, actionKey);
    }

    int authorizationRequests = 0;
    /// Every post, in order.
    QList<Platform::Notification> posted;
    /// Every id withdrawn, in order.
    QStringList removed;
    /// The notifications on show now.
    QStringList shownIds;
};

} // namespace Testing
