import QtQuick
import Quillmere

// The glyph of an agent phase in its 26 × 26 frame.
Item {
    id: root

    property color color: "white"
    property bool animated: false

    implicitWidth: 26
    implicitHeight: 26

    Rectangle {
        anchors.centerIn: parent
        width: 14
        height: 14
        radius: 3
        color: root.color
    }
}
