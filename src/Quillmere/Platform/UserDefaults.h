#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <nlohmann/json.hpp>

#include <optional>

namespace Platform {

class Clock;

/// Typed key-value settings kept in one JSON file, the user-defaults store of this program.
///
/// A value keeps its JSON type: a number stays a number, a list stays a list. Registered
/// defaults live in memory only and answer for keys that hold no stored value. Every set or
/// remove rewrites the file at once through a temporary file and a rename, so a crash never
/// leaves half a file. A file that cannot be parsed is moved aside as
/// "<name>.corrupt-<yyyyMMdd-HHmmss>" and logged, and the store starts empty: nothing the user
/// set is lost to a silent overwrite. GUI thread only.
class UserDefaults {
public:
    using Json = nlohmann::ordered_json;

    /// A store on `filePath`; the file is read now and created on the first write. `clock`
    /// stamps the name of a file set aside.
    UserDefaults(QString filePath, const Clock& clock);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    /// The program's store: Paths::configDir() + "/defaults.json".
    static QString standardPath();

    QString filePath() const { return m_path; }

    /// Adds `defaults` to the registered values (a later registration of a key wins).
    void registerDefaults(const QVariantMap& defaults);

    /// Whether a value is stored for `key` (registered defaults do not count).
    bool contains(const QString& key) const;
    /// The stored value, else the registered one, else an invalid QVariant.
    QVariant value(const QString& key) const;
    /// The same as value(), in its JSON form (null when there is none).
    Json json(const QString& key) const;

    /// Stores `value` and writes the file. An invalid QVariant removes the key.
    void setValue(const QString& key, const QVariant& value);
    void setJson(const QString& key, const Json& value);
    /// Forgets the stored value (the registered default applies again) and writes the file.
    void remove(const QString& key);

    /// true/false; a number is true when not zero; the texts "true", "yes" and "1" (any
    /// case) are true. Anything else, and a key with no value at all, is false.
    bool boolValue(const QString& key) const;
    /// A number, a Boolean (1 or 0) or a text that reads as a number; else 0.
    double doubleValue(const QString& key) const;
    /// As doubleValue(), truncated towards zero.
    qint64 integerValue(const QString& key) const;
    /// A text, or a number written as text; nothing for other values or no value.
    std::optional<QString> stringValue(const QString& key) const;
    /// A list whose items are all texts; nothing for any other value or no value.
    std::optional<QStringList> stringList(const QString& key) const;
    /// Whether the value is a number (a Boolean is not).
    bool hasNumber(const QString& key) const;

    static QVariant toVariant(const Json& value);
    static Json toJson(const QVariant& value);

private:
    void load();
    void setAside(const QString& reason);
    void save() const;

    QString m_path;
    const Clock& m_clock;
    Json m_stored = Json::object();
    Json m_registered = Json::object();
    bool m_readOnly = false;
};

} // namespace Platform
