/*
 * Finds a settings application and starts it, on a given panel where it has one. command() does
 * the search: it ranks a fixed table by the current desktops, looks up each candidate's desktop
 * entry and returns the command line of the first one whose program is installed. available() and
 * open() both run that search afresh, and open() hands the result to the launcher.
 */
#include "Platform/SettingsApp.h"

#include "Platform/DesktopEntries.h"
#include "Platform/Launcher.h"
#include "Platform/Log.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace Platform {

namespace {

// One settings application: the desktops it belongs to, its desktop ids (newest first), the
// program its entry starts, and its argument for each panel ("" where it has none).
struct Known {
    QStringList desktops;
    QStringList ids;
    QStringList programs;
    const char* camera;
    const char* microphone;
    const char* sound;
};

const QList<Known>& knownApps()
{
    // The row order is also the order of preference among applications that match none of the
    // current desktops. The list is static, so the pointers command() takes to its rows stay
    // valid.
    static const QList<Known> known = {
        {{"GNOME", "Unity", "GNOME-Flashback", "GNOME-Classic", "Pantheon"},
         {"org.gnome.Settings", "gnome-control-center"},
         {"gnome-control-center"},
         "camera",
         "microphone",
         "sound"},
        {{"Budgie"}, {"budgie-control-center"}, {"budgie-control-center"}, "camera", "microphone", "sound"},
        {{"KDE"},
         {"systemsettings", "org.kde.systemsettings", "kdesystemsettings"},
         {"systemsettings", "systemsettings5"},
         "",
         "kcm_pulseaudio",
         "kcm_pulseaudio"},
        {{"X-Cinnamon", "Cinnamon"}, {"cinnamon-settings"}, {"cinnamon-settings"}, "", "sound", "sound"},
        {{"XFCE"}, {"xfce-settings-manager"}, {"xfce4-settings-manager"}, "", "", ""},
        {{"MATE"}, {"matecc", "mate-control-center"}, {"mate-control-center"}, "", "", ""},
        {{"LXQt"}, {"lxqt-config"}, {"lxqt-config"}, "", "", ""},
    };
    return known;
}

// An empty string means that no argument is added, so the application opens on its main page.
// Panel::Main always gives that.
const char* panelArgument(const Known& app, SettingsApp::Panel panel)
{
    switch (panel) {
    case SettingsApp::Panel::Camera:
        return app.camera;
    case SettingsApp::Panel::Microphone:
        return app.microphone;
    case SettingsApp::Panel::Sound:
        return app.sound;
    case SettingsApp::Panel::Main:
        break;
    }
    return "";
}

bool installedProgram(const QString& program)
{
    // An entry may start its program by path or by bare name. A path is checked directly, a bare
    // name is searched for in the executable path.
    if (program.contains(QLatin1Char('/')))
        return QFileInfo(program).isExecutable();
    return !QStandardPaths::findExecutable(program).isEmpty();
}

} // namespace

DesktopSettingsApp::DesktopSettingsApp(const DesktopEntries& entries, Launcher& launcher,
                                       const QStringList& currentDesktops)
    : m_entries(entries), m_launcher(launcher), m_desktops(currentDesktops)
{
}

QStringList DesktopSettingsApp::command(Panel panel) const
{
    QList<const Known*> order;
    // The desktops form the outer loop, so their order beats the table's: "Budgie", "GNOME" puts
    // Budgie's row first although GNOME's stands above it. The contains() check keeps a row from
    // entering twice, as with "Unity" and "GNOME", which share one.
    for (const QString& desktop : m_desktops) {
        for (const Known& app : knownApps()) {
            if (app.desktops.contains(desktop, Qt::CaseInsensitive) && !order.contains(&app))
                order << &app;
        }
    }
    for (const Known& app : knownApps()) {
        if (!order.contains(&app))
            order << &app;
    }
    for (const Known* app : std::as_const(order)) {
        for (const QString& id : app->ids) {
            // A missing or unusable entry moves on to the application's next id, and after its
            // last id to the next application.
            const std::optional<DesktopEntries::Entry> entry = m_entries.find(id);
            if (!entry)
                continue;
            QStringList command = DesktopEntries::commandLine(entry->exec);
            // An entry left behind by an application that is gone starts nothing.
            if (command.isEmpty() || !installedProgram(command.first()))
                continue;
            // An entry changed to start something else must not be handed our argument.
            const QString argument = QLatin1String(panelArgument(*app, panel));
            // Comparing the file name alone lets an entry with a full path match too. For KDE and
            // Panel::Sound this can give "systemsettings kcm_pulseaudio"; a program that is not
            // listed is still started, only without the panel.
            if (!argument.isEmpty() && app->programs.contains(QFileInfo(command.first()).fileName()))
                command << argument;
            return command;
        }
    }
    return {};
}

bool DesktopSettingsApp::available() const
{
    // The panel affects only the added argument, not whether an application is found, so asking
    // for Main answers for every panel.
    return !command(Panel::Main).isEmpty();
}

bool DesktopSettingsApp::open(Panel panel)
{
    // The local variable hides the method of the same name, hence `this->`.
    const QStringList command = this->command(panel);
    if (command.isEmpty()) {
        Log::info(QStringLiteral("Cannot open the settings because no settings application is installed"));
        return false;
    }
    // The first element is the program and the rest are its arguments; the check above ensures
    // there is a first element.
    if (!m_launcher.startDetached(command.first(), command.mid(1))) {
        Log::info(QStringLiteral("Cannot open the settings because %1 could not be started")
                      .arg(Log::escaped(command.first())));
        return false;
    }
    return true;
}

} // namespace Platform
