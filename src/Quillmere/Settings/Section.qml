import QtQuick
import QtQuick.Layouts

// A titled group of a settings tab: the title, then its controls on a rounded panel.
ColumnLayout {
    id: section
    property string title
    default property alias content: box.data

    Layout.fillWidth: true
    spacing: 10

    Text {
        text: section.title
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.weight: Font.Bold
        color: SettingsStyle.primary
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: box.implicitHeight + 28
        radius: 10
        color: SettingsStyle.panel

        ColumnLayout {
            id: box
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 14 }
            spacing: 10
        }
    }
}
