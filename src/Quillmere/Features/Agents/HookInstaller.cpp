/*
 * Installs and removes the coding agent's hook: it copies an executable to a fixed place and edits
 * the "hooks" member of the agent's JSON settings to run it. The helpers at the top do the raw
 * POSIX reading and writing, recognise this program's own entries, and turn failures into
 * HookInstaller::Error. Installing goes from script to settings: copy, read, parse, back up,
 * merge, write, so a failure before the last step leaves the settings as they were. Own entries
 * are known only by the text "quillmere-hook" in a command, which ties the script's file name to
 * install, uninstall and the installed check.
 */
#include "Features/Agents/HookInstaller.h"

#include "NotchCore/JsonDepth.h"
#include "Platform/AtomicFile.h"
#include "Platform/Clock.h"
#include "Platform/Log.h"
#include "Platform/Paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using Json = nlohmann::ordered_json;

namespace {

QString settingsPath()
{
    return Platform::Paths::home() + QStringLiteral("/.claude/settings.json");
}

// Both the target of the copy and the path written into each command, so the settings point at the
// file that was installed.
QString installedScriptPath()
{
    return Platform::Paths::dotDir() + QStringLiteral("/bin/quillmere-hook");
}

// The code is passed by value because building the strings below may itself change errno.
[[noreturn]] void throwErrno(int error)
{
    throw HookInstaller::Error(QStringLiteral("POSIX"), error, QString::fromLocal8Bit(std::strerror(error)));
}

// Owns one descriptor and closes it on every way out, exceptions included. Copying is deleted
// because two owners would close the same number twice.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) { }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    // Hands the descriptor to the caller, who must close it; the -1 left behind makes the
    // destructor do nothing.
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// Reads a whole file; nothing when it does not exist, an error for any other failure.
std::optional<QByteArray> readFile(const QString& path, mode_t* mode = nullptr)
{
    Fd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        // Only a missing file counts as "nothing"; an empty file comes back as an empty array,
        // which parse() then refuses as invalid JSON.
        if (errno == ENOENT)
            return std::nullopt;
        throwErrno(errno);
    }
    struct stat info { };
    if (::fstat(fd.get(), &info) != 0)
        throwErrno(errno);
    // Opening a directory read-only succeeds, so it has to be turned away here.
    if (S_ISDIR(info.st_mode))
        throwErrno(EISDIR);
    if (mode)
        *mode = info.st_mode & 07777;
    QByteArray bytes;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
        // A signal can interrupt the call before any data arrives; that is no failure, so the read
        // is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throwErrno(errno);
        if (n == 0)
            return bytes;
        bytes.append(chunk, n);
    }
}

// Loops because write() may take fewer bytes than offered: if 4 of 10 go out, the next round
// starts at offset 4 with 6 left.
void writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throwErrno(errno);
        done += n;
    }
}

// A copy of the settings file under `base`, or `base`-2, -3, … when a backup of the same
// second exists: a second install within one second must not fail. Never replaces a file,
// and a backup that could not be written whole is removed again.
void writeBackup(const QString& base, const QByteArray& bytes, mode_t mode)
{
    QString name = base;
    for (int n = 2;; ++n) {
        const QByteArray encoded = QFile::encodeName(name);
        // O_EXCL makes creation fail when the name is taken, so checking and creating are one
        // step. The original's permission bits are passed on, without the set-id and sticky bits.
        Fd copy(::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777));
        if (copy.get() < 0) {
            // The name tried first is `base`; a clash at n = 2 leads to `base`-2, and so on up to
            // `base`-999. If that is taken too, n is 1000 and EEXIST is thrown, which bounds the
            // loop.
            if (errno == EEXIST && n < 1000) {
                name = base + QLatin1Char('-') + QString::number(n);
                continue;
            }
            throwErrno(errno);
        }
        try {
            writeAll(copy.get(), bytes);
            // A write error may surface only at fsync or close, so both results count. The
            // descriptor is released before closing, else the destructor would close it a second
            // time.
            if (::fsync(copy.get()) != 0 || ::close(copy.release()) != 0)
                throwErrno(errno);
        } catch (...) {
            ::unlink(encoded.constData());
            throw;
        }
        return;
    }
}

void ensureFolder(const QString& path)
{
    // errno may be 0 after a failure here; EACCES then stands in so that the error never carries
    // the code for success.
    if (!Platform::Paths::ensureDir(path, 0700))
        throwErrno(errno ? errno : EACCES);
}

// True for an empty array as well, since no element breaks the rule.
bool isListOfObjects(const Json& value)
{
    if (!value.is_array())
        return false;
    for (const auto& element : value) {
        if (!element.is_object())
            return false;
    }
    return true;
}

// Matches part of the command, so an entry is found whatever its folder or argument:
// ".../quillmere-hook event" and ".../quillmere-hook permission" both count. Any unexpected shape
// means "not ours", which keeps the entry.
bool isOwnEntry(const Json& entry)
{
    if (!entry.is_object())
        return false;
    const auto hooks = entry.find("hooks");
    if (hooks == entry.end() || !isListOfObjects(*hooks))
        return false;
    for (const auto& hook : *hooks) {
        const auto command = hook.find("command");
        // The type is checked before get_ref, which throws for a value that is not a string.
        if (command != hook.end() && command->is_string()
            && command->get_ref<const std::string&>().find("quillmere-hook") != std::string::npos)
            return true;
    }
    return false;
}

// Every entry that is not ours stays, whatever its shape: they are the user's.
Json withoutOwnEntries(const Json& list)
{
    Json kept = Json::array();
    for (const auto& entry : list) {
        if (!isOwnEntry(entry))
            kept.push_back(entry);
    }
    return kept;
}

Json parse(const QByteArray& bytes)
{
    // Parsing and rewriting recurse once per level: a file nested deeper than any real
    // settings file is refused like one that is not JSON, and never rewritten.
    if (!NotchCore::jsonNestingWithin(std::string_view(bytes.constData(), size_t(bytes.size()))))
        throw HookInstaller::Error(QStringLiteral("JSON"), 0,
                                   QStringLiteral("~/.claude/settings.json is nested too deeply to be read"));
    try {
        return Json::parse(bytes.begin(), bytes.end());
    } catch (const Json::exception& error) {
        throw HookInstaller::Error(QStringLiteral("JSON"), error.id, QString::fromUtf8(error.what()));
    }
}

void writeSettings(const Json& root)
{
    // The whole text is built before the file is touched: dump() throws on a string that is not
    // valid UTF-8, and the settings then stay as they were.
    QByteArray bytes;
    try {
        // Slashes stay unescaped; the member order of the user's file is kept.
        bytes = QByteArray::fromStdString(root.dump(2)) + '\n';
    } catch (const Json::exception& error) {
        throw HookInstaller::Error(QStringLiteral("JSON"), error.id, QString::fromUtf8(error.what()));
    }
    QString description;
    if (const int error = Platform::AtomicFile::write(settingsPath(), bytes, 0600, &description))
        throw HookInstaller::Error(QStringLiteral("POSIX"), error, description);
}

} // namespace

// m_what is made from the member, as the parameter has been moved from by then; this relies on
// m_description being declared before m_what. Keeping the bytes lets what() return a pointer that
// lives as long as the error.
HookInstaller::Error::Error(QString domain, int code, QString description)
    : m_domain(std::move(domain)), m_code(code), m_description(std::move(description)), m_what(m_description.toUtf8())
{
}

// install() rewrites only the events named here and PermissionRequest, so entries under a name
// dropped from this list stay until uninstall(), which goes through every event in the file.
const QStringList HookInstaller::events = {
    QStringLiteral("SessionStart"), QStringLiteral("UserPromptSubmit"), QStringLiteral("PreToolUse"),
    QStringLiteral("PostToolUse"),  QStringLiteral("Notification"),     QStringLiteral("Stop"),
    QStringLiteral("SessionEnd"),
};

HookInstaller::HookInstaller(const Platform::Clock& clock, QString scriptSource)
    : m_clock(clock), m_scriptSource(std::move(scriptSource))
{
}

QString HookInstaller::defaultScriptSource()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/quillmere-hook");
}

QString HookInstaller::command(const QString& scriptPath, const QString& argument)
{
    QString escaped;
    // Walks whole code points, so a character stored as a surrogate pair is not split by a
    // backslash.
    for (const char32_t c : scriptPath.toUcs4()) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'
            || c == '.' || c == '/' || c == '-';
        if (c == '\n') {
            // A backslash before a line break would join the lines instead of keeping it.
            escaped += QStringLiteral("'\n'");
            continue;
        }
        // A character beyond ASCII is escaped whole: the settings file must stay valid UTF-8.
        if (!plain)
            escaped += QLatin1Char('\\');
        escaped += QString::fromUcs4(&c, 1);
    }
    // The argument is added unescaped, so callers must pass a plain shell word.
    return escaped + QLatin1Char(' ') + argument;
}

// Searches the text without parsing it, so a file with broken JSON still gets an answer; one that
// is not valid UTF-8 counts as not installed.
bool HookInstaller::isInstalled()
{
    QFile file(settingsPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(file.readAll());
    return !utf8.hasError() && text.contains(QStringLiteral("quillmere-hook"));
}

void HookInstaller::installScript() const
{
    const QString target = installedScriptPath();
    const QString folder = Platform::Paths::dotDir() + QStringLiteral("/bin");
    ensureFolder(folder);

    const QString source = scriptSource();
    // A missing source ends in the error below, while one that exists but cannot be read throws
    // its POSIX error from readFile().
    const auto bytes = QFile::exists(source) ? readFile(source) : std::nullopt;
    if (!bytes)
        throw Error(QStringLiteral("Quillmere"), 1, QStringLiteral("Hook script missing from app bundle"));

    // Replaced in one step, so the agent never finds the hook missing or half written, and
    // a failed copy leaves the old hook in place.
    QString description;
    if (const int error = Platform::AtomicFile::write(target, *bytes, 0755, &description, false))
        throw Error(QStringLiteral("POSIX"), error, description);
}

bool HookInstaller::refreshScript() const
{
    try {
        installScript();
        return true;
    } catch (const Error& error) {
        Log::info(QStringLiteral("Hook script could not be updated: ") + Log::escaped(error.description()));
        return false;
    }
}

void HookInstaller::install() const
{
    // The script comes first, so the settings never name a hook that failed to install.
    installScript();

    const QString path = settingsPath();
    mode_t mode = 0600;
    const auto existing = readFile(path, &mode);
    Json root = Json::object();
    if (!existing) {
        // Without a settings file its folder may be missing too, and the write at the end needs
        // it.
        ensureFolder(Platform::Paths::home() + QStringLiteral("/.claude"));
    } else {
        root = parse(*existing);
        if (!root.is_object())
            throw Error(QStringLiteral("Quillmere"), 2, QStringLiteral("~/.claude/settings.json isn't a JSON object"));
        // Made only once the file has parsed, and from the bytes as read, so the backup keeps the
        // user's own formatting.
        writeBackup(path + QStringLiteral(".quillmere-backup-") + QString::number(m_clock.now().toSecsSinceEpoch()),
                    *existing, mode);
    }

    Json hooks = Json::object();
    if (const auto found = root.find("hooks"); found != root.end() && found->is_object())
        hooks = *found;

    const QString script = installedScriptPath();
    // Drops this program's old entries for the event and appends a fresh one: [user, own] becomes
    // [user, new]. Installing again therefore adds no duplicates and brings path and timeout up to
    // date.
    const auto add = [&](const QString& event, const QString& argument, int timeout) {
        const std::string key = event.toStdString();
        Json list = Json::array();
        if (const auto found = hooks.find(key); found != hooks.end() && found->is_array())
            list = withoutOwnEntries(*found);
        Json hook = Json::object();
        hook["type"] = "command";
        hook["command"] = command(script, argument).toStdString();
        hook["timeout"] = timeout;
        Json entry = Json::object();
        entry["matcher"] = "*";
        entry["hooks"] = Json::array({hook});
        list.push_back(std::move(entry));
        hooks[key] = std::move(list);
    };
    for (const QString& event : events)
        add(event, QStringLiteral("event"), 5);
    // Kept out of `events` because it takes another argument and a far longer timeout, 600 instead
    // of 5.
    add(QStringLiteral("PermissionRequest"), QStringLiteral("permission"), 600);

    root["hooks"] = std::move(hooks);
    writeSettings(root);
    Log::info(QStringLiteral("Installed Claude Code hooks into ") + Log::escaped(path));
}

void HookInstaller::uninstall()
{
    std::optional<QByteArray> bytes;
    try {
        // A file that cannot be read is passed over quietly, whereas one that reads but does not
        // parse still throws below.
        bytes = readFile(settingsPath());
    } catch (const Error&) {
        return;
    }
    if (!bytes)
        return;
    Json root = parse(*bytes);
    if (!root.is_object() || root.empty())
        return;
    const auto found = root.find("hooks");
    if (found == root.end() || !found->is_object())
        return;

    // Built apart from the root because `found` points into it, so the root must not change until
    // the loop ends. {"Stop": [own], "PreToolUse": [own, user]} becomes {"PreToolUse": [user]}.
    Json hooks = Json::object();
    for (const auto& item : found->items()) {
        if (!item.value().is_array()) {
            hooks[item.key()] = item.value();
            continue;
        }
        Json kept = withoutOwnEntries(item.value());
        if (!kept.empty())
            hooks[item.key()] = std::move(kept);
    }
    // No empty "hooks" object is left behind once the last event has gone.
    if (hooks.empty())
        root.erase("hooks");
    else
        root["hooks"] = std::move(hooks);
    writeSettings(root);
    Log::info(QStringLiteral("Removed Quillmere hooks from Claude Code settings"));
}
