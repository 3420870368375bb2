import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A switch that always shows `value` and reports the user's flips through `edited`, so a
// setter that refuses a change (the last page) leaves the switch where the value is.
Switch {
    id: control
    property bool value
    signal edited(bool on)

    Layout.fillWidth: true
    checked: value
    font.pixelSize: SettingsStyle.body
    onToggled: {
        control.edited(control.checked)
        control.checked = Qt.binding(function () { return control.value })
    }
}
