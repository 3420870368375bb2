#pragma once

#include "Platform/KeychainModule.h"
#include "Platform/SecretStore.h"

#include <QDBusConnection>

namespace Platform {

/// The desktop's keyring through QtKeychain: the Secret Service (GNOME Keyring, KeePassXC,
/// KWallet's own service) through libsecret, or KWallet on KDE. Secrets are kept with the
/// service name handed in and the secret's name as the account; QtKeychain's file fallback
/// is off, so without a keyring nothing is stored anywhere. A read that finds nothing while
/// the default collection is locked reports Locked. The session bus is handed in to tell why
/// a keyring cannot be reached; libsecret itself uses the bus of the environment. QtKeychain
/// is the module "quillmere-keyring", loaded on first use on a thread of the pool; the
/// answers come on the GUI thread, in the order asked.
class KeychainSecretStore final : public SecretStore {
public:
    KeychainSecretStore(const QString& service, const QDBusConnection& sessionBus);

    void read(const QString& name, QObject* context, ReadDone done) override;
    void write(const QString& name, const QString& secret, QObject* context, Done done) override;
    void remove(const QString& name, QObject* context, Done done) override;

private:
    // Runs `job` with the keyring's calls (null when they cannot be loaded).
    static void withKeyring(QObject* context, std::function<void(const KeychainApi*)> job);
    // The status of a finished job; for a failure, why the keyring could not help.
    static Status statusOf(KeychainApi::Outcome outcome, const QDBusConnection& bus);
    static bool keyringReachable(const QDBusConnection& bus);
    static void whetherLocked(QDBusConnection bus, QObject* context, std::function<void(bool locked)> answer);

    QString m_service;
    QDBusConnection m_bus;
};

} // namespace Platform
