import QtQuick
import Quillmere.Platform
import Quillmere.Design
import Quillmere.Features.Music

// Six audio level bars, 17 × 16. Live levels while they come in and music plays; otherwise a
// moving idle pattern while playing, or the rest pattern when stopped or under Reduce Motion.
Item {
    id: root

    property color color: "white"
    property bool playing: false
    property var levels: []
    property bool live: false
    property bool reduceMotion: ReduceMotion.active
    readonly property bool liveMode: live && playing
    property real time: Equalizer.referenceNow()
    readonly property var heights: Equalizer.barHeights(levels, live, playing, reduceMotion, time)

    implicitWidth: 17
    implicitHeight: 16

    AnimationFrames {
        running: root.playing && !root.reduceMotion && !root.liveMode && root.visible
        onTicked: root.time = Equalizer.referenceNow()
    }

    Row {
        anchors.centerIn: parent
        spacing: 1
        Repeater {
            model: 6
            Rectangle {
                objectName: "bar" + index
                anchors.verticalCenter: parent.verticalCenter
                width: 2
                height: root.heights[index]
                radius: 1
                color: root.color
                Behavior on height {
                    enabled: root.liveMode
                    NumberAnimation { duration: 50; easing.type: Easing.Linear }
                }
            }
        }
    }
}
