import QtQuick
import Quillmere

// The icon of a coding agent; the placeholder tile while no application icon is known.
Item {
    id: root

    property string agent
    property string host
    property real size: 20

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    Rectangle {
        anchors.fill: parent
        radius: 0.24 * root.size
        color: DS.N.chip

        Glyph {
            anchors.centerIn: parent
            symbol: "sparkles"
            font.pixelSize: 0.5 * root.size
            color: "white"
        }
    }

    Accessible.role: Accessible.Graphic
    Accessible.name: agent
}
