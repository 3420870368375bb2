/*
 * Checks which settings application is chosen for a desktop and which command opens a given panel.
 * Each test writes desktop entries and stub programs into temporary folders through Installed,
 * loads them with XdgDesktopEntries and asks DesktopSettingsApp for a command or to open it.
 * FakeLauncher records the command instead of starting anything, and can be told to fail. The last
 * test covers the list of desktop names that this choice starts from.
 */
#include "Platform/SettingsApp.h"

#include "FakeLauncher.h"
#include "LogCount.h"
#include "XdgFixture.h"

#include <gtest/gtest.h>

namespace {

using Panel = Platform::SettingsApp::Panel;
using Platform::DesktopSettingsApp;

// Desktop entries and the programs they start, in temporary folders; PATH holds only those.
struct Installed {
    XdgFixture xdg;
    // Declared after xdg because its value is made from xdg.root(). With only this folder on PATH,
    // programs installed on the machine cannot change the results.
    EnvGuard path{"PATH", (xdg.root() + "/bin").toUtf8()};

    void program(const QString& name)
    {
        const QString file = xdg.root() + "/bin/" + name;
        xdg.writeFile(file, "#!/bin/sh\n");
        // The execute bit is what makes the file count as a program on PATH; its content is never
        // run, because the launcher is a fake.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void app(const QString& id, const QString& exec, bool withProgram = true)
    {
        xdg.writeEntry(xdg.systemDir(), id, "Exec=" + exec);
        // Only the first word of the command names the program: "gnome-control-center --overview"
        // creates a stub called gnome-control-center. With withProgram false the entry points at
        // nothing.
        if (withProgram)
            program(DesktopEntries::commandLine(exec).value(0));
    }
    using DesktopEntries = Platform::DesktopEntries;
};

TEST(DesktopSettingsApp, TheCurrentDesktopsOwnComesFirstWithItsPanel)
{
    Installed installed;
    installed.app("org.gnome.Settings", "gnome-control-center");
    installed.app("systemsettings", "systemsettings");
    installed.app("cinnamon-settings", "cinnamon-settings");
    Platform::XdgDesktopEntries entries;
    Testing::FakeLauncher launcher;

    struct Case {
        QStringList desktops;
        Panel panel;
        QStringList command;
    };
    // Names that are not known, such as "ubuntu", are passed over for the next in the list, and
    // case does not matter. Where nothing matches, as for XFCE or an empty list, GNOME's
    // application is taken from the three installed.
    const Case cases[] = {
        {{"ubuntu", "GNOME"}, Panel::Camera, {"gnome-control-center", "camera"}},
        {{"GNOME"}, Panel::Microphone, {"gnome-control-center", "microphone"}},
        {{"GNOME"}, Panel::Main, {"gnome-control-center"}},
        {{"KDE"}, Panel::Sound, {"systemsettings", "kcm_pulseaudio"}},
        // A desktop without such a page opens the main one.
        {{"KDE"}, Panel::Camera, {"systemsettings"}},
        {{"X-Cinnamon"}, Panel::Sound, {"cinnamon-settings", "sound"}},
        {{"x-cinnamon"}, Panel::Camera, {"cinnamon-settings"}},
        // Another desktop's application when the current one has none installed.
        {{"XFCE"}, Panel::Sound, {"gnome-control-center", "sound"}},
        {{}, Panel::Main, {"gnome-control-center"}},
    };
    for (const Case& c : cases) {
        DesktopSettingsApp settings(entries, launcher, c.desktops);
        EXPECT_TRUE(settings.available());
        EXPECT_EQ(settings.command(c.panel), c.command) << c.desktops.join(':').toStdString();
    }
    DesktopSettingsApp kde(entries, launcher, {"KDE"});
    EXPECT_TRUE(kde.open(Panel::Sound));
    // Exactly one start is recorded although command() ran for each case above: asking for the
    // command launches nothing.
    EXPECT_EQ(launcher.started, QList<QStringList>({{"systemsettings", "kcm_pulseaudio"}}));
}

TEST(DesktopSettingsApp, EntriesThatStartSomethingElseOrNothing)
{
    Installed installed;
    // Older GNOME releases name the entry after the program.
    installed.app("gnome-control-center", "gnome-control-center --overview");
    Platform::XdgDesktopEntries entries;
    Testing::FakeLauncher launcher;
    // The panel name goes after the arguments the entry already has, so --overview is kept and
    // camera follows it.
    EXPECT_EQ(DesktopSettingsApp(entries, launcher, {"GNOME"}).command(Panel::Camera),
              QStringList({"gnome-control-center", "--overview", "camera"}));

    // An entry whose program is gone is passed over.
    installed.app("org.gnome.Settings", "\"/opt/gone/settings\" %U", false);
    // The entries are loaded anew because the folder has changed. org.gnome.Settings now exists
    // but its program does not, so the choice falls to the gnome-control-center entry.
    EXPECT_EQ(DesktopSettingsApp(Platform::XdgDesktopEntries(), launcher, {"GNOME"}).command(Panel::Sound),
              QStringList({"gnome-control-center", "--overview", "sound"}));

    // An entry changed to start another program gets no argument of ours.
    installed.app("org.gnome.Settings", "my-settings-wrapper --fast");
    // Now that its program exists, org.gnome.Settings wins over the older entry. The command is
    // not gnome-control-center, so "sound" is left off: another program might not understand it.
    EXPECT_EQ(DesktopSettingsApp(Platform::XdgDesktopEntries(), launcher, {"GNOME"}).command(Panel::Sound),
              QStringList({"my-settings-wrapper", "--fast"}));
}

TEST(DesktopSettingsApp, NoneInstalledOrNoneStartsIsSaid)
{
    Installed installed;
    Platform::XdgDesktopEntries entries;
    Testing::FakeLauncher launcher;
    DesktopSettingsApp settings(entries, launcher, {"GNOME"});
    // Counted beforehand because other tests in the same process may have logged the same line;
    // only the difference matters.
    const int none = Testing::logCount("Cannot open the settings because no settings application is installed");
    EXPECT_FALSE(settings.available());
    EXPECT_FALSE(settings.open(Panel::Camera));
    EXPECT_TRUE(launcher.started.isEmpty());
    // Exactly one more line: available() answers false silently and only open() logs.
    EXPECT_EQ(Testing::logCount("Cannot open the settings because no settings application is installed"), none + 1);

    installed.app("lxqt-config", "lxqt-config");
    // Loaded after the new entry was written, so that it is sure to be seen.
    Platform::XdgDesktopEntries found;
    launcher.starts = false;
    const int failed = Testing::logCount("Cannot open the settings because lxqt-config could not be started");
    // LXQt's application is found on a GNOME desktop as the only one installed. The launcher then
    // refuses, so open() returns false and the log names the program.
    EXPECT_FALSE(DesktopSettingsApp(found, launcher, {"GNOME"}).open());
    EXPECT_EQ(Testing::logCount("Cannot open the settings because lxqt-config could not be started"), failed + 1);
}

TEST(DesktopEntries, CurrentDesktopsFromTheEnvironment)
{
    // The value is split at colons and each part trimmed. In the third case the empty part, the
    // two with a slash and the one with a leading dot are dropped, which leaves only X-Cinnamon.
    const std::pair<const char*, QStringList> cases[] = {
        {"ubuntu:GNOME", {"ubuntu", "GNOME"}},
        {"KDE", {"KDE"}},
        {" X-Cinnamon :: ../evil:a/b:.hidden", {"X-Cinnamon"}},
        {"", {}},
    };
    for (const auto& [value, desktops] : cases) {
        EnvGuard desktop("XDG_CURRENT_DESKTOP", value);
        EXPECT_EQ(Platform::DesktopEntries::currentDesktops(), desktops) << value;
    }
}

} // namespace
