import QtQuick
import Quillmere.Features.Windows

// The windows page as the notch's page host shows it; the host is its parent.
WindowsPage {
    state: parent ? parent.notchState : null
    controller: parent ? parent.controller : null
    win: WindowService
    onSettingsRequested: if (parent) parent.settingsRequested("permissions")
}
