import QtQuick
import Quillmere.Design
import Quillmere.Features.Timers

// The running face: cancel and pause, then the label (with the count of further timers) and
// the time left, which rolls down with every second.
Item {
    id: root

    property TimersPageModel page: null

    Row {
        id: buttons
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        GlyphCircleStyle {
            objectName: "cancelTimer"
            symbol: "xmark"
            size: 52
            glyph: 18
            fill: DS.N.chip
            tint: "white"
            toolTip: "Cancel timer"
            onClicked: root.page.cancel()
        }

        GlyphCircleStyle {
            objectName: "pauseTimer"
            symbol: root.page ? root.page.pauseSymbol : "pause.fill"
            size: 52
            glyph: 18
            fill: DS.N.timerFill
            tint: DS.N.timer
            toolTip: root.page ? root.page.pauseHelp : "Pause"
            onClicked: root.page.togglePause()
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        Text {
            objectName: "runningLabel"
            anchors.verticalCenter: parent.verticalCenter
            // What is left beside the buttons and the clock.
            width: Math.min(implicitWidth, root.width - buttons.width - 16 - clock.width - 18)
            text: root.page ? root.page.label : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: ButtonStyles.text.font
            font.pixelSize: 16
            font.weight: Font.Medium
            font.letterSpacing: -0.48
            color: DS.N.muted
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        NumericText {
            id: clock
            objectName: "runningClock"
            anchors.verticalCenter: parent.verticalCenter
            height: 52
            text: root.page ? root.page.remainingText : ""
            key: root.page ? root.page.remainingSeconds : 0
            countsDown: true
            font: Qt.font({ family: ButtonStyles.text.font, pixelSize: 48, weight: Font.Light, letterSpacing: -1.44 })
            color: root.page && root.page.paused ? DS.withOpacity(DS.N.timer, 0.55) : DS.N.timer
        }
    }
}
