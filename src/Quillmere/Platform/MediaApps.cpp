/*
 * Turns a player's bus name and desktop entry, or a program's name, into a fixed identifier by
 * searching one constant table. forPlayer and forProgram take the first row that matches and give
 * nullopt when none does. playerId asks forPlayer first and falls back to the names it was handed,
 * so a player outside the table still gets an identifier.
 */
#include "Platform/MediaApps.h"

#include <QStringList>

namespace Platform::MediaApps {

namespace {
struct Row {
    const char* id;
    bool browser;
    QStringList busNames;       // the first name after "org.mpris.MediaPlayer2."
    QStringList desktopEntries; // without ".desktop"; packages' and Flatpak's
    QStringList programs;       // executable file names and window classes, lower case
};

// Chromium-based browsers all publish under "chromium"; their desktop entry tells them apart.
const QList<Row>& rows()
{
    static const QList<Row> table = {
        {"com.spotify.client", false, {"spotify"}, {"spotify", "com.spotify.Client"}, {"spotify"}},
        {"org.videolan.vlc", false, {"vlc"}, {"vlc", "org.videolan.VLC"}, {"vlc"}},
        {"com.tidal.desktop", false, {"tidal-hifi"}, {"tidal-hifi", "com.mastermindzh.tidal-hifi"}, {"tidal-hifi"}},
        {"com.deezer.deezer-desktop", false, {}, {"deezer-desktop", "dev.aunetx.deezer"}, {"deezer-desktop", "deezer"}},
        {"org.mozilla.firefox", true, {"firefox"}, {"firefox", "firefox-esr", "org.mozilla.firefox"},
         {"firefox", "firefox-esr", "firefox-bin"}},
        {"com.google.Chrome", true, {}, {"google-chrome", "com.google.Chrome"}, {"chrome", "google-chrome"}},
        {"org.chromium.Chromium", true, {"chromium"}, {"chromium", "chromium-browser", "org.chromium.Chromium"},
         {"chromium", "chromium-browser"}},
        {"com.brave.Browser", true, {}, {"brave-browser", "com.brave.Browser"}, {"brave", "brave-browser"}},
        {"com.microsoft.edgemac", true, {}, {"microsoft-edge", "com.microsoft.Edge"},
         {"msedge", "microsoft-edge"}},
        {"com.vivaldi.Vivaldi", true, {}, {"vivaldi-stable", "com.vivaldi.Vivaldi"},
         {"vivaldi-bin", "vivaldi-stable"}},
        {"com.operasoftware.Opera", true, {}, {"opera", "com.opera.Opera"}, {"opera"}},
        {"org.gnome.Epiphany", true, {}, {"org.gnome.Epiphany", "epiphany"}, {"epiphany"}},
    };
    return table;
}

QString busLabel(const QString& busName)
{
    static const QString prefix = QStringLiteral("org.mpris.MediaPlayer2.");
    if (!busName.startsWith(prefix))
        return {};
    // Keeps only the first part after the prefix, so
    // "org.mpris.MediaPlayer2.firefox.instance_1_23" gives "firefox" for each running instance.
    return busName.mid(prefix.size()).section(QLatin1Char('.'), 0, 0);
}

App toApp(const Row& row)
{
    return App{QString::fromLatin1(row.id), row.browser};
}
} // namespace

std::optional<App> forPlayer(const QString& busName, const QString& desktopEntry)
{
    QString entry = desktopEntry;
    if (entry.endsWith(QLatin1String(".desktop")))
        entry.chop(8);
    // The entry is tried before the bus name because it is the more exact of the two. The
    // comparison is case-sensitive, and an entry found in no row still falls through to the bus
    // name.
    if (!entry.isEmpty()) {
        for (const Row& row : rows()) {
            if (row.desktopEntries.contains(entry))
                return toApp(row);
        }
    }
    // With no known entry, a browser publishing as "chromium" becomes org.chromium.Chromium,
    // whichever Chromium-based one it is.
    const QString label = busLabel(busName);
    if (!label.isEmpty()) {
        for (const Row& row : rows()) {
            if (row.busNames.contains(label))
                return toApp(row);
        }
    }
    return std::nullopt;
}

std::optional<App> forProgram(const QString& program)
{
    // The table holds lower case, so the window class "Firefox" finds "firefox".
    const QString name = program.toLower();
    if (name.isEmpty())
        return std::nullopt;
    for (const Row& row : rows()) {
        if (row.programs.contains(name))
            return toApp(row);
    }
    return std::nullopt;
}

QString playerId(const QString& busName, const QString& desktopEntry)
{
    if (const auto app = forPlayer(busName, desktopEntry))
        return app->id;
    QString entry = desktopEntry;
    if (entry.endsWith(QLatin1String(".desktop")))
        entry.chop(8);
    if (!entry.isEmpty())
        return entry;
    // Empty when the bus name lacks the MPRIS prefix, so a caller can get an empty identifier.
    return busLabel(busName);
}

} // namespace Platform::MediaApps
