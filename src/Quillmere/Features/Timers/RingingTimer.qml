import QtQuick
import Quillmere.Platform
import Quillmere.Design
import Quillmere.Features.Timers

// The ringing face: restart and stop, then the label, which breathes while it rings.
Item {
    id: root

    property TimersPageModel page: null

    Row {
        id: buttons
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        GlyphCircleStyle {
            objectName: "restartTimer"
            symbol: "arrow.clockwise"
            size: 52
            glyph: 20
            fill: DS.N.timerFill
            tint: DS.N.timer
            toolTip: root.page ? root.page.restartHelp : ""
            onClicked: root.page.restart()
        }

        GlyphCircleStyle {
            objectName: "stopTimer"
            symbol: "xmark"
            size: 52
            glyph: 20
            fill: DS.N.chip
            tint: "white"
            toolTip: "Stop"
            onClicked: root.page.stopRinging()
        }
    }

    Text {
        id: label
        objectName: "ringingLabel"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, root.width - buttons.width - 16 - 8)
        height: 52
        horizontalAlignment: Text.AlignRight
        verticalAlignment: Text.AlignVCenter
        text: root.page ? root.page.label : ""
        textFormat: Text.PlainText
        maximumLineCount: 1
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 36 * 0.6
        font.family: ButtonStyles.text.font
        font.pixelSize: 36
        font.weight: Font.Medium
        font.letterSpacing: -1.08
        color: DS.N.timer
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    // Breathes between full and 0.55 opacity; with Reduce Motion it stays at full.
    SequentialAnimation {
        running: !ReduceMotion.active
        loops: Animation.Infinite
        onRunningChanged: if (!running) label.opacity = 1
        NumberAnimation { target: label; property: "opacity"; from: 1; to: 0.55; duration: 900; easing.type: Easing.InOutQuad }
        NumberAnimation { target: label; property: "opacity"; from: 0.55; to: 1; duration: 900; easing.type: Easing.InOutQuad }
    }
}
