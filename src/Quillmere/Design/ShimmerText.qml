import QtQuick
import Quillmere.Platform
import Quillmere.Design

// White text; while `active` and motion is allowed, a highlight band sweeps across it.
Item {
    id: root

    property string text
    property font font: Qt.font({ family: "Inter", pixelSize: 13 })
    property bool active: false
    property bool reduceMotion: ReduceMotion.active
    readonly property bool shimmering: active && !reduceMotion

    implicitWidth: base.implicitWidth
    implicitHeight: base.implicitHeight

    Text {
        id: base
        objectName: "base"
        anchors.centerIn: parent
        text: root.text
        textFormat: Text.PlainText
        font: root.font
        color: "white"
        opacity: root.shimmering ? 0.55 : 1
    }

    Loader {
        id: band
        anchors.fill: base
        active: root.shimmering
        sourceComponent: ShimmerBand {
            text: root.text
            font: root.font
            running: true
        }
    }
}
