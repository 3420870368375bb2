import QtQuick
import Quillmere.Design

// Circular progress: a faint track and an arc from the top, clockwise. Changes of `progress`
// animate on the spring (0.38, 1.0), or ease in and out over 0.2 s under Reduce Motion.
Item {
    id: root

    property real progress: 0
    property color color: "white"
    property real lineWidth: 2

    implicitWidth: 14
    implicitHeight: 14

    SpringAnimator {
        id: arc
        preset: SpringAnimator.Hover
        target: Indicators.ringFraction(root.progress)
    }

    // The stroke straddles the circle, so the shape reaches half a line beyond the frame.
    ProgressRingShape {
        x: -root.lineWidth / 2
        y: -root.lineWidth / 2
        width: root.width + root.lineWidth
        height: root.height + root.lineWidth
        progress: arc.value
        color: root.color
        lineWidth: root.lineWidth
    }
}
