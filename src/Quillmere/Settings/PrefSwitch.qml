import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A switch that always shows `value` and reports the user's flips through `edited`, so a
// setter that refuses a change (the last page) leaves the switch where the value is. An
// assistive tool's press or toggle flips it too: Qt 6.4 changes the check state for those
// without emitting toggled.
Switch {
    id: control
    property bool value
    signal edited(bool on)

    function follow() {
        control.checked = Qt.binding(function () { return control.value })
    }
    function flip() {
        control.edited(!control.value)
        Qt.callLater(control.follow)
    }

    Layout.fillWidth: true
    checked: value
    font.pixelSize: SettingsStyle.body
    Accessible.name: text
    Accessible.onPressAction: control.flip()
    Accessible.onToggleAction: control.flip()
    onToggled: {
        control.edited(control.checked)
        control.follow()
    }
}
