import QtQuick
import Quillmere.Features.Agents

// The walking glyph of an agent phase in its 26 × 26 frame.
Item {
    id: root

    property color color: "white"
    property bool animated: false

    implicitWidth: 26
    implicitHeight: 26

    GlowPixels {
        anchors.centerIn: parent
        color: root.color
        animated: root.animated
        mode: "walk"
    }
}
