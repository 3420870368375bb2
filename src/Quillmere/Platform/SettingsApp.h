#pragma once

#include <QString>
#include <QStringList>

namespace Platform {

class DesktopEntries;
class Launcher;

/// The desktop's own settings application (the counterpart of the system's settings).
/// GUI thread only.
class SettingsApp {
public:
    /// A page to open it on, where the desktop has one.
    enum class Panel { Main, Camera, Microphone, Sound };

    virtual ~SettingsApp() = default;

    /// Whether a settings application is installed.
    virtual bool available() const = 0;
    /// Opens it on `panel`, or on its main page where it has no such page. False, with a log
    /// line, when none is installed or it cannot be started.
    virtual bool open(Panel panel = Panel::Main) = 0;
};

/// The settings application found through its desktop entry: GNOME Settings, Budgie Control
/// Center, KDE System Settings, Cinnamon Settings, the Xfce Settings Manager, the MATE
/// Control Center or LXQt's configuration centre. Those of the current desktops (in the
/// order $XDG_CURRENT_DESKTOP names them) come first, then any that is installed. Panels are
/// passed as the application's own argument ("gnome-control-center camera") only when the
/// entry starts that very program.
class DesktopSettingsApp final : public SettingsApp {
public:
    /// `currentDesktops` as DesktopEntries::currentDesktops() reads them.
    DesktopSettingsApp(const DesktopEntries& entries, Launcher& launcher, const QStringList& currentDesktops);

    bool available() const override;
    bool open(Panel panel = Panel::Main) override;

    /// The program and arguments that open(panel) would start; empty when none is installed.
    QStringList command(Panel panel) const;

private:
    const DesktopEntries& m_entries;
    Launcher& m_launcher;
    QStringList m_desktops;
};

} // namespace Platform
