import QtQuick
import Quillmere.Design
import Quillmere.Features.Timers

// The preset chips on one capsule: the selected one lit, the dividers beside it hidden.
Item {
    id: root

    property var presets: []
    property int selected: -1
    property TimerSetupModel setup: null
    signal pick(int minutes)

    // `selected` is passed so the binding follows it.
    function dividerShown(index, selected) { return setup !== null && selected !== undefined && setup.dividerVisible(index) }

    implicitWidth: row.implicitWidth
    implicitHeight: 32

    Rectangle {
        anchors.fill: row
        radius: height / 2
        color: DS.N.chip
    }

    Row {
        id: row
        spacing: 0

        Repeater {
            model: root.presets

            Row {
                id: cell
                required property int modelData
                required property int index
                readonly property bool chosen: root.selected === modelData

                Rectangle {
                    objectName: "presetDivider" + cell.modelData
                    visible: cell.index > 0
                    anchors.verticalCenter: parent.verticalCenter
                    width: 1
                    height: 20
                    color: DS.N.chip
                    opacity: root.dividerShown(cell.index, root.selected) ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 200 } }
                }

                PressableStyle {
                    objectName: "preset" + cell.modelData
                    width: chip.implicitWidth + 24
                    height: 32
                    toolTip: root.setup ? root.setup.presetHelp(cell.modelData) : ""
                    accessibleName: root.setup ? root.setup.presetLabel(cell.modelData) : ""
                    onClicked: root.pick(cell.modelData)

                    Rectangle {
                        objectName: "presetFill" + cell.modelData
                        width: chip.implicitWidth + 24
                        height: 32
                        radius: 16
                        color: cell.chosen ? Qt.rgba(1, 1, 1, 0.14) : "transparent"
                        Behavior on color { ColorAnimation { duration: 200 } }

                        Text {
                            id: chip
                            anchors.centerIn: parent
                            text: root.setup ? root.setup.presetLabel(cell.modelData) : ""
                            textFormat: Text.PlainText
                            font.family: ButtonStyles.text.font
                            font.pixelSize: 14
                            font.weight: Font.Medium
                            font.letterSpacing: -0.42
                            color: DS.N.chipText
                        }
                    }
                }
            }
        }
    }
}
