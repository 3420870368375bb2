import QtQuick
import Quillmere.Design
import Quillmere.Notch

// A running timer's ring: a faint track, the arc of the time still to run from twelve
// o'clock, and a hand at the arc's end. Fed once a second, it moves smoothly.
Item {
    id: root

    property real remaining: 1
    property bool paused: false
    property real shown: remaining
    readonly property real strength: paused ? 0.55 : 1

    Behavior on shown { NumberAnimation { duration: 1000; easing.type: Easing.Linear } }

    BandArc {
        x: -1; y: -1
        width: root.width + 2; height: root.height + 2
        inset: 1
        lineWidth: 2
        color: DS.withOpacity(DS.N.timer, 0.25)
    }
    BandArc {
        objectName: "arc"
        x: -1; y: -1
        width: root.width + 2; height: root.height + 2
        inset: 1
        lineWidth: 2
        roundCap: true
        fraction: BandPresenter.ringArc(root.shown)
        color: DS.withOpacity(DS.N.timer, root.strength)
    }
    Rectangle {
        objectName: "hand"
        width: 2
        height: 6
        radius: 1
        x: root.width / 2 - 1
        y: root.height / 2 - 6
        color: DS.withOpacity(DS.N.timer, root.strength)
        transform: Rotation {
            objectName: "handRotation"
            origin.x: 1
            origin.y: 6
            angle: BandPresenter.ringHand(root.shown)
        }
    }
}
