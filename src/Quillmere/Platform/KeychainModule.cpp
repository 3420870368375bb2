// The QtKeychain side of the keyring, built as a module of its own that the application
// loads when it first uses the keyring: QtKeychain and libsecret stay out of the process
// until then.

#include "Platform/KeychainModule.h"

#include <qt6keychain/keychain.h>

namespace {

using Platform::KeychainApi;

KeychainApi::Outcome outcomeOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return KeychainApi::Outcome::Done;
    case QKeychain::EntryNotFound:
        return KeychainApi::Outcome::NotFound;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return KeychainApi::Outcome::Denied;
    case QKeychain::NoBackendAvailable:
        return KeychainApi::Outcome::NoBackend;
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError:
        break;
    }
    return KeychainApi::Outcome::Other;
}

template <class JobType> void run(JobType* job, const QString& key, const KeychainApi::Answer& answer)
{
    // Never the plain file QtKeychain can fall back to.
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, job, [answer](QKeychain::Job* finished) {
        QByteArray data;
        if (auto* reading = qobject_cast<QKeychain::ReadPasswordJob*>(finished))
            data = reading->binaryData();
        answer(outcomeOf(finished->error()), data);
    });
    job->start();
}

void read(const QString* service, const QString* key, const KeychainApi::Answer* answer)
{
    run(new QKeychain::ReadPasswordJob(*service), *key, *answer);
}

void write(const QString* service, const QString* key, const QString* text, const KeychainApi::Answer* answer)
{
    auto* job = new QKeychain::WritePasswordJob(*service);
    job->setTextData(*text);
    run(job, *key, *answer);
}

void remove(const QString* service, const QString* key, const KeychainApi::Answer* answer)
{
    run(new QKeychain::DeletePasswordJob(*service), *key, *answer);
}

const KeychainApi kApi{read, write, remove};

} // namespace

extern "C" Q_DECL_EXPORT const KeychainApi* quillmere_keyring_api()
{
    return &kApi;
}
