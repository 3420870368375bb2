import QtQuick
import Quillmere.Platform
import Quillmere.Design

// One line of text whose changed characters roll vertically and fade when `key` changes,
// while the unchanged ones stay. Digits sit in cells as wide as "0", so a countdown keeps
// its width from second to second.
Item {
    id: root

    property string text
    // What the roll follows (a countdown's whole seconds); unset, every new text rolls.
    property var key
    property bool countsDown: false
    property font font: Qt.font({ family: "Inter", pixelSize: 17 })
    property color color: "white"
    property bool reduceMotion: ReduceMotion.active
    readonly property alias roll: roll

    implicitWidth: roll.width
    implicitHeight: metrics.height
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    NumericRoll {
        id: roll
        text: root.text
        key: root.key
        countsDown: root.countsDown
        font: root.font
        onRolled: {
            motion.jumpTo(0)
            motion.target = 1
        }
    }
    SpringAnimator {
        id: motion
        preset: SpringAnimator.Hover
        reduceMotion: root.reduceMotion
        target: 1
    }
    FontMetrics {
        id: metrics
        font: root.font
    }

    Row {
        anchors.right: parent.right
        height: parent.height
        Repeater {
            model: roll.cells
            Item {
                id: place
                required property var modelData
                readonly property real progress: modelData.changed ? motion.value : 1
                // How far a rolling character travels.
                readonly property real travel: metrics.ascent * 0.8
                width: modelData.previousWidth + (modelData.width - modelData.previousWidth) * progress
                height: root.height
                Text {
                    objectName: "numericGlyph"
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: (1 - place.progress) * roll.enterFrom * place.travel
                    text: place.modelData.glyph
                    textFormat: Text.PlainText
                    font: root.font
                    color: root.color
                    opacity: place.progress
                }
                Text {
                    objectName: "numericLeaving"
                    visible: place.modelData.changed && place.progress < 1
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: -place.progress * roll.enterFrom * place.travel
                    text: place.modelData.previous
                    textFormat: Text.PlainText
                    font: root.font
                    color: root.color
                    opacity: 1 - place.progress
                }
            }
        }
    }
}
