/*
 * Stores preferences as one JSON object in a file, with registered defaults as a second layer held
 * only in memory. The constructor loads the file; a file it cannot use is moved aside, and if that
 * fails too, writing is turned off for this run. Reads go through json(), which looks in the
 * stored values first, and the typed getters convert from there. A setter changes the stored
 * object and writes the whole file at once.
 */
#include "Platform/UserDefaults.h"

#include "NotchCore/JsonDepth.h"
#include "Platform/AtomicFile.h"
#include "Platform/Clock.h"
#include "Platform/Log.h"
#include "Platform/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace Platform {

namespace {
using Json = UserDefaults::Json;

std::string utf8(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The whole text has to be a number: " 2.5 " gives 2.5, while "12px" gives nothing.
std::optional<double> numberFromText(const QString& text)
{
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

// Shared by the numeric getters: true counts as 1 and false as 0. Null, arrays and objects give
// nothing, which those getters turn into 0.
std::optional<double> asDouble(const Json& value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_boolean())
        return value.get<bool>() ? 1.0 : 0.0;
    if (value.is_string())
        return numberFromText(fromUtf8(value.get<std::string>()));
    return std::nullopt;
}
} // namespace

UserDefaults::UserDefaults(QString filePath, const Clock& clock) : m_path(std::move(filePath)), m_clock(clock)
{
    load();
}

QString UserDefaults::standardPath()
{
    return Paths::configDir() + QStringLiteral("/defaults.json");
}

// Adds to what is registered already; a key registered again takes the new value. These values are
// not written to the file.
void UserDefaults::registerDefaults(const QVariantMap& defaults)
{
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        m_registered[utf8(it.key())] = toJson(it.value());
}

// Looks at stored values only, so a key that merely has a registered default is not contained.
bool UserDefaults::contains(const QString& key) const
{
    return m_stored.contains(utf8(key));
}

// A stored value hides the registered one. A key in neither layer gives null, which toVariant()
// turns into an invalid QVariant.
Json UserDefaults::json(const QString& key) const
{
    const std::string name = utf8(key);
    if (const auto it = m_stored.find(name); it != m_stored.end())
        return *it;
    if (const auto it = m_registered.find(name); it != m_registered.end())
        return *it;
    return nullptr;
}

QVariant UserDefaults::value(const QString& key) const
{
    return toVariant(json(key));
}

void UserDefaults::setValue(const QString& key, const QVariant& value)
{
    setJson(key, toJson(value));
}

void UserDefaults::setJson(const QString& key, const Json& value)
{
    // Setting null means removing, after which the registered default shows through again.
    if (value.is_null()) {
        remove(key);
        return;
    }
    m_stored[utf8(key)] = value;
    save();
}

void UserDefaults::remove(const QString& key)
{
    // erase() returns the number of entries removed, so an unknown key causes no write.
    if (m_stored.erase(utf8(key)) > 0)
        save();
}

// Numbers are true unless zero. Of strings, only "true", "yes" and "1" count, in any letter case
// and with spaces around them ignored; a missing key is false.
bool UserDefaults::boolValue(const QString& key) const
{
    const Json value = json(key);
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() != 0.0;
    if (value.is_string()) {
        const QString text = fromUtf8(value.get<std::string>()).trimmed().toLower();
        return text == QLatin1String("true") || text == QLatin1String("yes") || text == QLatin1String("1");
    }
    return false;
}

double UserDefaults::doubleValue(const QString& key) const
{
    return asDouble(json(key)).value_or(0.0);
}

qint64 UserDefaults::integerValue(const QString& key) const
{
    const Json value = json(key);
    // is_number_integer() also holds for unsigned values, so these are excluded here and get their
    // own range check below.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<qint64>();
    if (value.is_number_unsigned()) {
        // An unsigned value above the signed maximum is held at that maximum, where a plain cast
        // would wrap to a negative number.
        const auto number = value.get<quint64>();
        return number > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                    : qint64(number);
    }
    const double number = asDouble(value).value_or(0.0);
    if (!std::isfinite(number))
        return 0;
    // Converting a double outside the range of qint64 is undefined. The limits sit a little inside
    // the true ones, near 9.223e18, so anything from 9.2e18 up becomes the maximum. Within them
    // the fraction is cut off: 42.9 gives 42.
    if (number >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (number <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return qint64(number);
}

std::optional<QString> UserDefaults::stringValue(const QString& key) const
{
    const Json value = json(key);
    if (value.is_string())
        return fromUtf8(value.get<std::string>());
    // Integers are written from their JSON form, which keeps all digits; passing through a double
    // could lose some.
    if (value.is_number_integer())
        return fromUtf8(value.dump());
    if (value.is_number())
        return QString::number(value.get<double>());
    return std::nullopt;
}

// All or nothing: one item that is not a string, as in ["a", 1], makes the whole result absent. An
// empty array is a valid, empty list.
std::optional<QStringList> UserDefaults::stringList(const QString& key) const
{
    const Json value = json(key);
    if (!value.is_array())
        return std::nullopt;
    QStringList list;
    for (const Json& item : value) {
        if (!item.is_string())
            return std::nullopt;
        list.append(fromUtf8(item.get<std::string>()));
    }
    return list;
}

// Asks for the stored type, so the string "5" is no number here although doubleValue() would
// convert it.
bool UserDefaults::hasNumber(const QString& key) const
{
    return json(key).is_number();
}

QVariant UserDefaults::toVariant(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::boolean:
        return value.get<bool>();
    case Json::value_t::number_integer:
        return QVariant::fromValue(value.get<qint64>());
    case Json::value_t::number_unsigned: {
        // The parser reads every positive integer as unsigned; keep one integer type for callers.
        const auto number = value.get<quint64>();
        if (number <= quint64(std::numeric_limits<qint64>::max()))
            return QVariant::fromValue(qint64(number));
        // Too large for qint64, so this value alone keeps the unsigned type.
        return QVariant::fromValue(number);
    }
    case Json::value_t::number_float:
        return value.get<double>();
    case Json::value_t::string:
        return fromUtf8(value.get<std::string>());
    case Json::value_t::array: {
        QVariantList list;
        for (const Json& item : value)
            list.append(toVariant(item));
        return list;
    }
    case Json::value_t::object: {
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(fromUtf8(it.key()), toVariant(it.value()));
        return map;
    }
    default:
        return {};
    }
}

// The counterpart of toVariant(), calling itself for nested lists and maps. Signed and unsigned
// integers take separate paths, so that negative numbers and very large unsigned ones both keep
// their value.
Json UserDefaults::toJson(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return nullptr;
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return value.toULongLong();
    case QMetaType::Float:
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QStringList: {
        Json list = Json::array();
        for (const QString& item : value.toStringList())
            list.push_back(utf8(item));
        return list;
    }
    case QMetaType::QVariantList: {
        Json list = Json::array();
        for (const QVariant& item : value.toList())
            list.push_back(toJson(item));
        return list;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        Json object = Json::object();
        // A hash is turned into a map first, so one loop serves both types.
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object[utf8(it.key())] = toJson(it.value());
        return object;
    }
    case QMetaType::QJsonValue:
    case QMetaType::QJsonArray:
    case QMetaType::QJsonObject:
        // Qt's JSON types are unpacked into plain variants, which the cases above then handle.
        return toJson(value.toJsonValue().toVariant());
    default:
        // Other types are stored as their text; one that has no text form becomes an empty string.
        return utf8(value.toString());
    }
}

void UserDefaults::load()
{
    QFile file(m_path);
    // No file yet is a normal start with nothing stored, so nothing is logged or moved.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        setAside(file.errorString());
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    // Checked before parsing because toVariant() calls itself once per level, and very deep input
    // could exhaust the stack.
    if (!NotchCore::jsonNestingWithin(std::string_view(bytes.constData(), size_t(bytes.size())))) {
        setAside(QStringLiteral("it is nested too deeply"));
        return;
    }
    // With the last argument false the parser throws nothing and returns a discarded value
    // instead, which is tested next.
    Json parsed = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (parsed.is_discarded()) {
        setAside(QStringLiteral("it is not valid JSON"));
        return;
    }
    // The other methods look up and assign by key, which needs an object; valid JSON such as a
    // bare list is set aside too.
    if (!parsed.is_object()) {
        setAside(QStringLiteral("it does not hold an object"));
        return;
    }
    m_stored = std::move(parsed);
}

void UserDefaults::setAside(const QString& reason)
{
    const QString base =
        m_path + QStringLiteral(".corrupt-") + m_clock.now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    // If the name is already taken, -2 is added, then -3 and so on, so an earlier copy is not
    // replaced.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(m_path, target)) {
        // Writing now would replace the user's file; keep it untouched for this run.
        m_readOnly = true;
        Log::info(QStringLiteral("Cannot read the preferences file %1 (%2) and cannot move it aside; "
                                 "using the defaults and leaving the file untouched")
                      .arg(Log::escaped(m_path), reason));
        return;
    }
    Log::info(QStringLiteral("Cannot read the preferences file %1 (%2); kept it as %3 and using the defaults")
                  .arg(Log::escaped(m_path), reason, Log::escaped(target)));
}

void UserDefaults::save() const
{
    // Changes still take effect in memory, but are gone when the program ends.
    if (m_readOnly)
        return;
    const QFileInfo info(m_path);
    if (!Paths::ensureDir(info.absolutePath())) {
        Log::info(
            QStringLiteral("Cannot write the preferences file %1: cannot create its folder").arg(Log::escaped(m_path)));
        return;
    }
    // Invalid UTF-8 in a string is replaced with a substitute character; the default handler would
    // throw here. Only stored values are written, so a registered default can change later without
    // an old copy in the file hiding it.
    const std::string text = m_stored.dump(2, ' ', false, Json::error_handler_t::replace) + '\n';
    // On failure the old file stays whole and the failure is logged there.
    AtomicFile::write(m_path, QByteArray::fromStdString(text));
}

} // namespace Platform
