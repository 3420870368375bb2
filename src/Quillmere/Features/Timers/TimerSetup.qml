import QtQuick
import Quillmere.Design
import Quillmere.Features.Timers

// The setup face: minus, the time (click to type one) and plus, the caption, the presets and
// the start chip. Its length starts at 5:00 whenever the face is built anew.
Item {
    id: root

    readonly property TimerSetupModel setup: model
    signal start(int seconds)

    TimerSetupModel {
        id: model
    }

    Column {
        id: top
        width: parent.width
        spacing: 4

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 24

            GlyphCircleStyle {
                objectName: "lessTime"
                anchors.verticalCenter: parent.verticalCenter
                symbol: "minus"
                size: 44
                glyph: 17
                fill: DS.N.card
                tint: "white"
                toolTip: "Less time"
                onClicked: model.minus()
            }

            Item {
                id: time
                objectName: "setupTime"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(128, model.editing ? 210 : clock.implicitWidth)
                height: 67

                NumericText {
                    id: clock
                    objectName: "setupClock"
                    anchors.centerIn: parent
                    visible: !model.editing
                    text: model.timeText
                    font: Qt.font({ family: ButtonStyles.text.font, pixelSize: 56, weight: Font.Light, letterSpacing: -1.68 })
                    color: DS.N.timer
                }

                MouseArea {
                    objectName: "setupClockArea"
                    anchors.fill: parent
                    visible: !model.editing
                    hoverEnabled: true
                    cursorShape: Qt.IBeamCursor
                    onClicked: model.beginEditing()
                    SurfaceToolTip {
                        text: "Click to type an exact time"
                        shown: parent.containsMouse && !parent.pressed
                    }
                    Accessible.role: Accessible.Button
                    Accessible.name: "Click to type an exact time"
                    Accessible.description: model.timeText
                    Accessible.onPressAction: model.beginEditing()
                }

                TextInput {
                    id: field
                    objectName: "setupField"
                    anchors.centerIn: parent
                    width: 210
                    height: 67
                    visible: model.editing
                    horizontalAlignment: TextInput.AlignHCenter
                    verticalAlignment: TextInput.AlignVCenter
                    text: model.draft
                    onTextEdited: model.draft = text
                    font.family: ButtonStyles.text.font
                    font.pixelSize: 56
                    font.weight: Font.Light
                    font.letterSpacing: -1.68
                    color: DS.N.timer
                    selectionColor: DS.withOpacity(DS.N.timer, 0.35)
                    selectByMouse: true
                    Accessible.role: Accessible.EditableText
                    Accessible.name: "Time"
                    onAccepted: model.commitDraft()
                    Keys.onEscapePressed: (event) => { model.cancelEditing(); event.accepted = true }
                    onActiveFocusChanged: if (!activeFocus) model.commitDraft()
                    onVisibleChanged: {
                        if (!visible)
                            return
                        // The notch panel takes no keyboard until asked; the field takes it on the
                        // next turn, once the panel has it.
                        const panel = Window.window
                        if (panel && typeof panel.makeKey === "function")
                            panel.makeKey()
                        else if (panel)
                            panel.requestActivate()
                        Qt.callLater(() => { field.forceActiveFocus(); field.selectAll() })
                    }
                }
            }

            GlyphCircleStyle {
                objectName: "moreTime"
                anchors.verticalCenter: parent.verticalCenter
                symbol: "plus"
                size: 44
                glyph: 17
                fill: DS.N.card
                tint: "white"
                toolTip: "More time"
                onClicked: model.plus()
            }
        }

        Text {
            objectName: "setupCaption"
            anchors.horizontalCenter: parent.horizontalCenter
            height: 24
            verticalAlignment: Text.AlignVCenter
            text: model.caption
            textFormat: Text.PlainText
            font.family: ButtonStyles.text.font
            font.pixelSize: model.editing ? 14 : 20
            font.weight: Font.Medium
            font.letterSpacing: model.editing ? -0.42 : -0.6
            color: DS.N.muted
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Item {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 32

        PresetBar {
            objectName: "presetBar"
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            presets: model.presets
            selected: model.selectedMinutes
            setup: model
            onPick: (minutes) => model.pick(minutes)
        }

        SmallChipStyle {
            objectName: "startTimer"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            label: "Start Timer"
            fill: DS.N.timerFill
            text: DS.N.timer
            onClicked: root.start(model.startSeconds())
        }
    }
}
