import QtQuick

// The least a surface like the notch can draw: one black Rectangle in the 800 × 440
// window. "panel": at rest the closed pill, which grows into the whole panel while the
// pointer is on it. "pulse": the open panel with one pulsing glyph, as a panel that shows a
// waiting or working agent must at least draw.
Item {
    id: root

    property string mode: "panel"
    property bool open: mode === "pulse"

    Rectangle {
        id: body

        anchors.horizontalCenter: parent.horizontalCenter
        y: root.open ? 0 : 4
        width: root.open ? root.width : 120
        height: root.open ? root.height : 32
        radius: root.open ? 24 : 16
        color: "black"

        Behavior on y { NumberAnimation { duration: 400; easing.type: Easing.OutCubic } }
        Behavior on width { NumberAnimation { duration: 400; easing.type: Easing.OutCubic } }
        Behavior on height { NumberAnimation { duration: 400; easing.type: Easing.OutCubic } }
        Behavior on radius { NumberAnimation { duration: 400; easing.type: Easing.OutCubic } }

        HoverHandler {
            enabled: root.mode === "panel"
            onHoveredChanged: root.open = hovered
        }

        Loader {
            active: root.mode === "pulse"
            x: 24
            y: 24
            sourceComponent: Rectangle {
                width: 10
                height: 10
                radius: 5
                color: "#ff9f0a"

                SequentialAnimation on opacity {
                    loops: Animation.Infinite
                    NumberAnimation { from: 1; to: 0.3; duration: 600; easing.type: Easing.InOutSine }
                    NumberAnimation { from: 0.3; to: 1; duration: 600; easing.type: Easing.InOutSine }
                }
            }
        }
    }
}
