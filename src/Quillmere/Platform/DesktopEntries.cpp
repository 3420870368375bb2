#include "Platform/DesktopEntries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Platform {

namespace {
DesktopEntries* g_entries = nullptr;
quint64 g_generation = 0;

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
} // namespace

DesktopEntries& DesktopEntries::instance()
{
    if (g_entries)
        return *g_entries;
    static XdgDesktopEntries s_xdg;
    return s_xdg;
}

void DesktopEntries::setInstance(DesktopEntries* entries)
{
    g_entries = entries;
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
    if (system.isEmpty())
        system = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    for (const QString& dir : system) {
        if (!m_dataDirs.contains(dir))
            m_dataDirs << dir;
    }
}

std::optional<DesktopEntries::Entry> XdgDesktopEntries::find(const QString& desktopId) const
{
    // An id is a file name, never a path: "../x" or "a/b" must not leave the applications folders.
    if (desktopId.isEmpty() || desktopId.contains(QLatin1Char('/')) || desktopId.startsWith(QLatin1Char('.')))
        return std::nullopt;
    for (const QString& dir : m_dataDirs) {
        const QString path = dir + QStringLiteral("/applications/") + desktopId + QStringLiteral(".desktop");
        QFile file(path);
        if (!file.exists())
            continue;
        // The first entry found decides, so a hidden entry in the user's folder hides the
        // system's one of the same id.
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const std::optional<QString> icon = parseIcon(file.readAll());
        if (!icon)
            return std::nullopt;
        return Entry{path, *icon};
    }
    return std::nullopt;
}

QIcon XdgDesktopEntries::icon(const Entry& entry) const
{
    const QString name = entry.icon.trimmed();
    if (name.isEmpty())
        return {};
    if (QDir::isAbsolutePath(name))
        return QFileInfo::exists(name) ? QIcon(name) : QIcon();
    // A theme icon may be scalable and list no sizes, so ask it for pixels to know it exists.
    const QIcon themed = QIcon::fromTheme(name);
    if (!themed.isNull() && !themed.pixmap(32).isNull())
        return themed;
    return iconFromDataDirs(name, m_dataDirs);
}

std::optional<QString> XdgDesktopEntries::parseIcon(const QByteArray& text)
{
    bool inMain = false;
    bool sawMain = false;
    QString type;
    QString icon;
    bool hidden = false;
    for (const QByteArray& raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (sawMain && inMain)
                break;
            inMain = line == QLatin1String("[Desktop Entry]");
            sawMain = sawMain || inMain;
            continue;
        }
        if (!inMain)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = unescape(line.mid(eq + 1).trimmed());
        if (key == QLatin1String("Type"))
            type = value;
        else if (key == QLatin1String("Icon"))
            icon = value;
        else if (key == QLatin1String("Hidden"))
            hidden = value == QLatin1String("true");
    }
    if (!sawMain || hidden || type != QLatin1String("Application"))
        return std::nullopt;
    return icon;
}

} // namespace Platform
