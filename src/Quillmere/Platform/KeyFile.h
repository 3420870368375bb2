#pragma once

#include "Platform/SecretStore.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

namespace Platform {

/// The user's API keys ("gemini-key", "tavily-key") in the desktop's keyring. A key left as
/// a file of that name in the legacy folder (~/.quillmere) by earlier versions is still read,
/// and moved into the keyring: the file goes only once the keyring holds the key. A key is
/// never written to a file, a log line or an error text. Every answer comes once, on the GUI
/// thread, as the store's do (SecretStore), and is dropped when `context` is gone by then.
/// GUI thread only.
class KeyFile final : public QObject {
    Q_OBJECT

public:
    static inline const QString kGemini = QStringLiteral("gemini-key");
    static inline const QString kTavily = QStringLiteral("tavily-key");

    using Status = SecretStore::Status;
    using ReadDone = std::function<void(Status status, const QString& key)>;
    using Done = std::function<void(Status status)>;

    /// `legacyFolder` is where earlier versions kept key files (Paths::dotDir()).
    KeyFile(SecretStore& store, const QString& legacyFolder, QObject* parent = nullptr);

    /// The key named `name`, trimmed of white space and line breaks: Done with the key, or
    /// NotFound, Locked, Unavailable or Failed with an empty text; a key that is only white
    /// space is NotFound. Only the two key names are read.
    void read(const QString& name, QObject* context, ReadDone done);
    /// Stores `value` unchanged under `name`, then removes a legacy file of that name; an
    /// empty value removes the key and the legacy file instead. Done, or why the keyring
    /// could not keep it (then a legacy file stays as it was).
    void write(const QString& value, const QString& name, QObject* context, Done done);

    /// Whether a read text counts as a key: it has something besides white space.
    static bool present(const QString& key) { return !key.trimmed().isEmpty(); }
    /// For the key prompt: why a key could not be stored; empty for Done.
    static QString failureText(Status status);

private:
    QString legacyPath(const QString& name) const;
    void readLegacy(const QString& name, Status storeStatus, QObject* context, ReadDone done);
    // A log line for a read that failed, said once for each way it fails.
    void sayReadFailure(const QString& name, Status status);

    SecretStore& m_store;
    QString m_legacyFolder;
    QSet<QString> m_said;
};

} // namespace Platform
