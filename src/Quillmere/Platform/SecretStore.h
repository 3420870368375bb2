#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace Platform {

/// The desktop's store of secrets (the user's keyring): small texts kept under a name,
/// encrypted by the desktop and never in a file of ours. Every operation answers once, on the
/// GUI thread: the keyring's answers come later (and may wait for the user to unlock it), a
/// store in memory may answer at once. An answer whose `context` is gone by then is dropped.
/// GUI thread only.
class SecretStore {
public:
    enum class Status {
        /// Done: the secret was read, stored or removed.
        Done,
        /// Nothing is stored under the name.
        NotFound,
        /// The keyring is locked (or the user refused to unlock it): a secret in it cannot
        /// be read, and nothing can be stored.
        Locked,
        /// No keyring service is running, or there is no session bus to reach one.
        Unavailable,
        /// The keyring refused for another reason.
        Failed,
    };
    using ReadDone = std::function<void(Status status, const QString& secret)>;
    using Done = std::function<void(Status status)>;

    virtual ~SecretStore() = default;

    /// The secret stored under `name`; the text is empty unless the status is Done.
    virtual void read(const QString& name, QObject* context, ReadDone done) = 0;
    /// Stores `secret` under `name`, replacing what was there.
    virtual void write(const QString& name, const QString& secret, QObject* context, Done done) = 0;
    /// Removes what is stored under `name`; removing nothing is Done as well.
    virtual void remove(const QString& name, QObject* context, Done done) = 0;
};

} // namespace Platform
