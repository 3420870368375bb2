/*
 * Finds installed applications through their .desktop files and reads their icon, command and
 * categories. XdgDesktopEntries works out its data folders and mimeapps.list files once, from the
 * environment, the most important first; its queries then read the files anew. find(),
 * defaultFor() and firstInCategory() all go through lookup(), which picks the one file that
 * decides for an id and has parse() read it. commandLine() is a separate step that splits an Exec
 * value into arguments. instance() hands out the shared object, or the one that setInstance() put
 * in its place.
 */
#include "Platform/DesktopEntries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace Platform {

namespace {
// Not owned: nothing here deletes it, so it must stay alive until another is set. Null means the
// built-in XdgDesktopEntries.
DesktopEntries* g_entries = nullptr;
quint64 g_generation = 0;

// Gives an empty list when the variable is unset, empty or holds only relative paths; the callers
// then use their default folders.
QStringList splitDirs(const QByteArray& value)
{
    QStringList dirs;
    for (const QString& dir : QString::fromLocal8Bit(value).split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // XDG data folders must be absolute; relative ones are ignored.
        if (QDir::isAbsolutePath(dir))
            dirs << QDir::cleanPath(dir);
    }
    return dirs;
}

// Undoes the escapes of desktop entry values: `a\sb` becomes `a b`. An unknown escape such as `\q`
// keeps its backslash, and so does a lone backslash at the end. Quoting inside Exec is a second
// layer, which commandLine() undoes.
QString unescape(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case '\\': out += QLatin1Char('\\'); break;
        default: out += c; out += next; break;
        }
    }
    return out;
}

// Icons named only by a file name, from the hicolor theme and the legacy pixmaps folder,
// for when the icon theme does not know them.
QIcon iconFromDataDirs(const QString& name, const QStringList& dataDirs)
{
    static const char* const kSizes[] = {"scalable", "256x256", "128x128", "96x96", "64x64", "48x48", "32x32"};
    static const char* const kSuffixes[] = {".svg", ".png", ".xpm"};
    // The folder outweighs the size: a 32x32 icon or a pixmap in an earlier folder is taken before
    // a scalable icon in a later one.
    for (const QString& dir : dataDirs) {
        for (const char* size : kSizes) {
            for (const char* suffix : kSuffixes) {
                const QString path = QStringLiteral("%1/icons/hicolor/%2/apps/%3%4")
                                         .arg(dir, QLatin1String(size), name, QLatin1String(suffix));
                if (QFileInfo::exists(path))
                    return QIcon(path);
            }
        }
        for (const char* suffix : kSuffixes) {
            const QString path = QStringLiteral("%1/pixmaps/%2%3").arg(dir, name, QLatin1String(suffix));
            if (QFileInfo::exists(path))
                return QIcon(path);
        }
    }
    return {};
}

// What an entry's [Desktop Entry] group says; none when the text has no such group.
struct Parsed {
    QString type;
    QString icon;
    QString exec;
    QString tryExec;
    QStringList categories;
    bool hidden = false;

    bool application() const { return !hidden && type == QLatin1String("Application"); }
    // An entry whose TryExec program is missing describes an application that is not there.
    bool launchable() const
    {
        if (tryExec.isEmpty())
            return true;
        if (QDir::isAbsolutePath(tryExec))
            return QFileInfo(tryExec).isExecutable();
        // A bare program name is searched for in PATH.
        return !QStandardPaths::findExecutable(tryExec).isEmpty();
    }
};

// The key=value lines of one group of an ini-style text, in order, with escapes undone.
QList<std::pair<QString, QString>> groupLines(const QByteArray& text, QLatin1String group, bool* found = nullptr)
{
    QList<std::pair<QString, QString>> lines;
    bool inGroup = false;
    bool sawGroup = false;
    for (const QByteArray& raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // The next header ends the wanted group, so a second group of the same name is not
            // read.
            if (sawGroup && inGroup)
                break;
            // The length makes the match exact: "[Desktop Entry]" has 15 characters, 13 for the
            // name and 2 for the brackets, so "[Desktop Entry 2]" does not pass.
            inGroup = line.size() == group.size() + 2 && QStringView(line).mid(1, group.size()) == group &&
                      line.endsWith(QLatin1Char(']'));
            sawGroup = sawGroup || inGroup;
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips a line without "=" as well as one whose key is empty.
        if (eq <= 0)
            continue;
        // Trimmed before the escapes are undone, so a space written as `\s` at either end of a
        // value survives.
        lines.append({line.left(eq).trimmed(), unescape(line.mid(eq + 1).trimmed())});
    }
    if (found)
        *found = sawGroup;
    return lines;
}

std::optional<Parsed> parse(const QByteArray& text)
{
    bool found = false;
    const auto lines = groupLines(text, QLatin1String("Desktop Entry"), &found);
    if (!found)
        return std::nullopt;
    Parsed parsed;
    // Keys must match exactly, so translated ones such as Icon[de] are passed over. When a key is
    // repeated, the last value wins.
    for (const auto& [key, value] : lines) {
        if (key == QLatin1String("Type"))
            parsed.type = value;
        else if (key == QLatin1String("Icon"))
            parsed.icon = value;
        else if (key == QLatin1String("Exec"))
            parsed.exec = value;
        else if (key == QLatin1String("TryExec"))
            parsed.tryExec = value;
        else if (key == QLatin1String("Categories"))
            parsed.categories = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        else if (key == QLatin1String("Hidden"))
            parsed.hidden = value == QLatin1String("true");
    }
    return parsed;
}

bool validId(const QString& desktopId)
{
    // An id is a file name, never a path: "../x" or "a/b" must not leave the applications folders.
    return !desktopId.isEmpty() && !desktopId.contains(QLatin1Char('/')) && !desktopId.startsWith(QLatin1Char('.'));
}

// The entry of `desktopId` that the data folders decide on: the first file found, even when it
// is hidden or unreadable (then none), so the user's folder can hide a system entry.
std::optional<std::pair<DesktopEntries::Entry, Parsed>> lookup(const QStringList& dataDirs, const QString& desktopId)
{
    if (!validId(desktopId))
        return std::nullopt;
    for (const QString& dir : dataDirs) {
        const QString path = dir + QStringLiteral("/applications/") + desktopId + QStringLiteral(".desktop");
        QFile file(path);
        if (!file.exists())
            continue;
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const std::optional<Parsed> parsed = parse(file.readAll());
        if (!parsed || !parsed->application())
            return std::nullopt;
        // TryExec is not checked here. defaultFor() and firstInCategory() call launchable()
        // themselves, which is why Parsed is returned too; find() returns the entry even when that
        // program is missing.
        return std::pair{DesktopEntries::Entry{path, parsed->icon, parsed->exec}, *parsed};
    }
    return std::nullopt;
}

// The user's folder comes first and repeats are left out, so the order can serve as the order of
// importance.
QStringList configDirs()
{
    QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (home.isEmpty() || !QDir::isAbsolutePath(home))
        home = QDir::homePath() + QStringLiteral("/.config");
    QStringList dirs{QDir::cleanPath(home)};
    QStringList system = splitDirs(qgetenv("XDG_CONFIG_DIRS"));
    if (system.isEmpty())
        system = {QStringLiteral("/etc/xdg")};
    for (const QString& dir : system) {
        if (!dirs.contains(dir))
            dirs << dir;
    }
    return dirs;
}
} // namespace

// The base class knows no defaults and no categories; XdgDesktopEntries looks them up.
std::optional<DesktopEntries::Entry> DesktopEntries::defaultFor(const QString&) const
{
    return std::nullopt;
}

std::optional<DesktopEntries::Entry> DesktopEntries::firstInCategory(const QString&) const
{
    return std::nullopt;
}

// Splits an Exec value at spaces outside quotes. Field codes are dropped, not filled in: `view
// --url=%u %f` gives "view" and "--url=". The list is empty when the text ends inside quotes,
// after a backslash in quotes or after a single %, so callers must expect no program at all.
QStringList DesktopEntries::commandLine(const QString& exec)
{
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    // Whether the argument so far was only field codes: such an argument is dropped whole.
    bool onlyCodes = true;
    const auto finish = [&] {
        // For `%f` inArgument is true but nothing was collected, so no empty argument is passed
        // on. Runs of spaces end here with inArgument false.
        if (inArgument && !(onlyCodes && current.isEmpty()))
            arguments << current;
        current.clear();
        inArgument = false;
        onlyCodes = true;
    };
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\')) {
                if (i + 1 == exec.size())
                    return {};
                current += exec.at(++i);
                onlyCodes = false;
            } else if (c == QLatin1Char('%') && i + 1 < exec.size() && exec.at(i + 1) != QLatin1Char('%')) {
                ++i;
            } else {
                // A quoted `%%` gets here: the second sign is skipped and one is kept.
                if (c == QLatin1Char('%'))
                    ++i;
                current += c;
                onlyCodes = false;
            }
            continue;
        }
        if (c.isSpace()) {
            finish();
            continue;
        }
        inArgument = true;
        if (c == QLatin1Char('"')) {
            quoted = true;
            // Quotes make an argument count even when it is empty: `""` gives an empty string,
            // where a bare `%f` gives nothing.
            onlyCodes = false;
        } else if (c == QLatin1Char('%')) {
            if (i + 1 == exec.size())
                return {};
            const QChar code = exec.at(++i);
            if (code == QLatin1Char('%')) {
                current += code;
                onlyCodes = false;
            }
        } else {
            current += c;
            onlyCodes = false;
        }
    }
    if (quoted)
        return {};
    finish();
    return arguments;
}

// "ubuntu:GNOME" gives "ubuntu" and "GNOME", in that order, with the case kept; the constructor
// lowers it for the file names.
QStringList DesktopEntries::currentDesktops()
{
    QStringList desktops;
    for (const QString& desktop : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString name = desktop.trimmed();
        // The name becomes part of a file name.
        if (!name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.startsWith(QLatin1Char('.')))
            desktops << name;
    }
    return desktops;
}

DesktopEntries& DesktopEntries::instance()
{
    if (g_entries)
        return *g_entries;
    // Built on the first call that finds no replacement set, and the environment is read at that
    // moment; later changes to the variables go unnoticed.
    static XdgDesktopEntries s_xdg;
    return s_xdg;
}

void DesktopEntries::setInstance(DesktopEntries* entries)
{
    g_entries = entries;
    // Goes up on every call, even for the same pointer, so that results kept from before can be
    // recognised as old.
    ++g_generation;
}

quint64 DesktopEntries::generation()
{
    return g_generation;
}

XdgDesktopEntries::XdgDesktopEntries()
{
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty() || !QDir::isAbsolutePath(home))
        home = QDir::homePath() + QStringLiteral("/.local/share");
    m_dataDirs << QDir::cleanPath(home);

    QStringList system = splitDirs(qgetenv("XDG_DATA_DIRS"));
    // The standard folders stand in only when the variable yields no usable folder; they are not
    // added to those it names.
    if (system.isEmpty())
        system = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    for (const QString& dir : system) {
        // A repeated folder keeps its first, more important place.
        if (!m_dataDirs.contains(dir))
            m_dataDirs << dir;
    }

    QStringList names;
    for (const QString& desktop : currentDesktops())
        names << desktop.toLower() + QStringLiteral("-mimeapps.list");
    names << QStringLiteral("mimeapps.list");
    QStringList folders = configDirs();
    for (const QString& dir : std::as_const(m_dataDirs))
        folders << dir + QStringLiteral("/applications");
    // The folder is the outer loop, so for GNOME the order is gnome-mimeapps.list, then
    // mimeapps.list in the user's config folder, and only then the same two names in the next
    // folder. defaultFor() relies on this order.
    for (const QString& folder : std::as_const(folders)) {
        for (const QString& name : std::as_const(names))
            m_mimeAppsFiles << folder + QLatin1Char('/') + name;
    }
}

std::optional<DesktopEntries::Entry> XdgDesktopEntries::find(const QString& desktopId) const
{
    const auto found = lookup(m_dataDirs, desktopId);
    if (!found)
        return std::nullopt;
    return found->first;
}

std::optional<DesktopEntries::Entry> XdgDesktopEntries::defaultFor(const QString& mimeType) const
{
    // The first file that names an installed application decides; a default that is not
    // installed passes the choice on to the next one.
    for (const QString& path : m_mimeAppsFiles) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const auto& [key, value] : groupLines(file.readAll(), QLatin1String("Default Applications"))) {
            if (key.compare(mimeType, Qt::CaseInsensitive) != 0)
                continue;
            // One line may name several applications, the preferred one first; they are tried in
            // turn before the next line or file.
            for (QString id : value.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                id = id.trimmed();
                // The 8 characters of ".desktop" come off because lookup() adds them again.
                if (id.endsWith(QLatin1String(".desktop")))
                    id.chop(8);
                const auto found = lookup(m_dataDirs, id);
                if (found && found->second.launchable())
                    return found->first;
            }
        }
    }
    return std::nullopt;
}

std::optional<DesktopEntries::Entry> XdgDesktopEntries::firstInCategory(const QString& category) const
{
    QStringList seen;
    for (const QString& dir : m_dataDirs) {
        QStringList ids = QDir(dir + QStringLiteral("/applications"))
                              .entryList({QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable, QDir::Name);
        for (QString& id : ids)
            id.chop(8);
        for (const QString& id : std::as_const(ids)) {
            // An id met in a more important folder already decided for itself.
            if (seen.contains(id))
                continue;
            seen << id;
            // lookup() starts again at the first folder. A user's file that cannot be read is
            // missing from the listing above, yet it still hides the system's entry here.
            const auto found = lookup(m_dataDirs, id);
            if (found && found->second.categories.contains(category) && found->second.launchable())
                return found->first;
        }
    }
    return std::nullopt;
}

QIcon XdgDesktopEntries::icon(const Entry& entry) const
{
    const QString name = entry.icon.trimmed();
    if (name.isEmpty())
        return {};
    // An absolute path is final: when the file is missing, neither the theme nor the data folders
    // are tried.
    if (QDir::isAbsolutePath(name))
        return QFileInfo::exists(name) ? QIcon(name) : QIcon();
    // A theme icon may be scalable and list no sizes, so ask it for pixels to know it exists.
    const QIcon themed = QIcon::fromTheme(name);
    if (!themed.isNull() && !themed.pixmap(32).isNull())
        return themed;
    return iconFromDataDirs(name, m_dataDirs);
}

// None means that the text is not a visible application entry; an empty string means that it is
// one but names no icon.
std::optional<QString> XdgDesktopEntries::parseIcon(const QByteArray& text)
{
    const std::optional<Parsed> parsed = parse(text);
    if (!parsed || !parsed->application())
        return std::nullopt;
    return parsed->icon;
}

} // namespace Platform
