import QtQuick
import Quillmere.Design
import Quillmere.Features.Stats

// A 0 to 1 value as a capsule bar, 6 points high at the bottom of its space: a faint track
// and, over it, at least a 6-point sliver of colour. Changes spring (ease under Reduce Motion).
Item {
    id: root

    property real value: 0
    property color color: "white"

    implicitHeight: 6

    SpringAnimator {
        id: fill
        preset: SpringAnimator.Hover
        target: StatsLook.meterFill(root.value, root.width)
    }

    Item {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 6

        Rectangle {
            objectName: "meterTrack"
            anchors.fill: parent
            radius: height / 2
            color: DS.N.track
        }
        Rectangle {
            objectName: "meterFill"
            width: fill.value
            height: parent.height
            radius: height / 2
            color: root.color
        }
    }
}
