/*
 * Reads and writes a fixed set of named keys through a secret store, with plain files in a legacy
 * folder as a second source for reading. read() asks the store first and turns to readLegacy()
 * when it does not answer Done; a key found there is copied into the store before its file is
 * deleted. The caller's callback is dropped when its context is gone, while the store's work is
 * tied to this object and carries on.
 */
#include "Platform/KeyFile.h"

#include "App/Log.h"

#include <QFile>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>

namespace Platform {

namespace {
bool knownName(const QString& name)
{
    // The name becomes both the store's entry name and the last part of a file path, so read() and
    // write() turn away others before using it.
    return name == KeyFile::kGemini || name == KeyFile::kTavily;
}

QString reasonOf(SecretStore::Status status)
{
    switch (status) {
    case SecretStore::Status::Locked: return QStringLiteral("the keyring is locked");
    case SecretStore::Status::Unavailable: return QStringLiteral("no keyring is running");
    default: return QStringLiteral("the keyring refused it");
    }
}

// Plain QString::fromUtf8() would put replacement characters in place of bad bytes, and
// readLegacy() would then store a damaged key and delete the file. Here such bytes give no text at
// all.
std::optional<QString> strictUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    // The conversion happens as the QString is built, so hasError() means something only after
    // this line.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}
} // namespace

KeyFile::KeyFile(SecretStore& store, const QString& legacyFolder, QObject* parent)
    : QObject(parent), m_store(store), m_legacyFolder(legacyFolder)
{
}

void KeyFile::read(const QString& name, QObject* context, ReadDone done)
{
    QPointer<QObject> caller(context);
    ReadDone answer = [caller, done](Status status, const QString& key) {
        if (caller)
            done(status, key);
    };
    if (!knownName(name)) {
        Log::info(QStringLiteral("Cannot read the key \"%1\" because the program keeps no key of that name").arg(name));
        QTimer::singleShot(0, this, [answer] { answer(Status::Failed, QString()); });
        return;
    }
    // The store gets this object as context, not the caller's, so that moving a legacy key is
    // completed even if the caller goes away meanwhile.
    m_store.read(name, this, [this, name, answer](Status status, const QString& secret) {
        if (status == Status::Done) {
            const QString key = secret.trimmed();
            answer(key.isEmpty() ? Status::NotFound : Status::Done, key);
            return;
        }
        // Failures come here too, not just NotFound: with a locked keyring, a key still in its
        // file can be used.
        readLegacy(name, status, this, answer);
    });
}

void KeyFile::readLegacy(const QString& name, Status storeStatus, QObject* context, ReadDone done)
{
    QFile file(legacyPath(name));
    std::optional<QString> text;
    if (file.open(QIODevice::ReadOnly))
        text = strictUtf8(file.readAll());
    // A file that is missing, unreadable, not UTF-8 or blank ends up as an empty key, and the
    // store's own status is then the answer.
    const QString key = text.value_or(QString()).trimmed();
    if (key.isEmpty()) {
        // A file of white space is no key, and stays where it is.
        if (storeStatus != Status::NotFound)
            sayReadFailure(name, storeStatus);
        done(storeStatus, QString());
        return;
    }
    m_store.write(name, key, context, [this, name, key, done](Status status) {
        if (status == Status::Done)
            QFile::remove(legacyPath(name));
        else
            Log::info(QStringLiteral("Cannot move the key \"%1\" into the keyring because %2; it stays in its file in ~/.quillmere")
                          .arg(name, reasonOf(status)));
        // Done even when the move failed, since the key itself is known. The file then stays, and
        // a later read can try the move again.
        done(Status::Done, key);
    });
}

void KeyFile::write(const QString& value, const QString& name, QObject* context, Done done)
{
    QPointer<QObject> caller(context);
    Done answer = [caller, done](Status status) {
        if (caller)
            done(status);
    };
    if (!knownName(name)) {
        Log::info(QStringLiteral("Cannot store the key \"%1\" because the program keeps no key of that name").arg(name));
        QTimer::singleShot(0, this, [answer] { answer(Status::Failed); });
        return;
    }
    // Only a truly empty value means removal; white space is stored as given, though read() trims
    // it and answers NotFound.
    if (value.isEmpty()) {
        m_store.remove(name, this, [this, name, answer](Status status) {
            // The user asked for no key, so an old file must not bring one back.
            QFile::remove(legacyPath(name));
            if (status != Status::Done)
                Log::info(QStringLiteral("Cannot remove the key \"%1\" because %2").arg(name, reasonOf(status)));
            answer(status);
        });
        return;
    }
    m_store.write(name, value, this, [this, name, answer](Status status) {
        // A legacy file goes only when the keyring holds the new key: nothing is lost on failure.
        if (status == Status::Done)
            QFile::remove(legacyPath(name));
        else
            Log::info(QStringLiteral("Cannot store the key \"%1\" because %2").arg(name, reasonOf(status)));
        answer(status);
    });
}

// NotFound and Failed share the last text. With each status listed and no default, a compiler can
// warn when a new one is added.
QString KeyFile::failureText(Status status)
{
    switch (status) {
    case Status::Done:
        return {};
    case Status::Locked:
        return QStringLiteral("The key cannot be stored because your keyring is locked. Unlock it and try again.");
    case Status::Unavailable:
        return QStringLiteral("The key cannot be stored because no keyring is running. Start your desktop's keyring "
                              "(such as GNOME Keyring or KWallet) and try again.");
    case Status::NotFound:
    case Status::Failed:
        break;
    }
    return QStringLiteral("The key cannot be stored because the keyring refused it.");
}

QString KeyFile::legacyPath(const QString& name) const
{
    return m_legacyFolder + QLatin1Char('/') + name;
}

void KeyFile::sayReadFailure(const QString& name, Status status)
{
    // The finished line is its own key in the set: a keyring found locked twice is logged once,
    // and one that is later unavailable adds a second line for the same name.
    const QString line = QStringLiteral("Cannot read the key \"%1\" because %2").arg(name, reasonOf(status));
    if (m_said.contains(line))
        return;
    m_said.insert(line);
    Log::info(line);
}

} // namespace Platform
