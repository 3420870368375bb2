import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One feature: its switch, then a small button per Try action. `tries` holds [label, action]
// pairs; a button's accessible name adds the feature, since many of them say just "Try".
RowLayout {
    id: row
    property string title
    property bool value
    property var tries: []
    signal edited(bool on)

    Layout.fillWidth: true

    PrefSwitch {
        objectName: row.objectName.length > 0 ? row.objectName + "-switch" : ""
        text: row.title
        value: row.value
        onEdited: on => row.edited(on)
    }
    Repeater {
        model: row.tries
        delegate: SettingsButton {
            required property var modelData
            required property int index
            objectName: row.objectName + "-try-" + index
            text: modelData[0]
            font.pixelSize: SettingsStyle.caption
            Accessible.name: modelData[0] + ": " + row.title
            onClicked: modelData[1]()
        }
    }
}
