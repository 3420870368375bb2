import QtQuick
import Quillmere

// Every session, one row each; the focused one stands out, the others are dimmed.
Flickable {
    id: root

    property AgentsPageModel page: null

    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight
    boundsBehavior: Flickable.StopAtBounds

    Column {
        id: column
        width: root.width
        spacing: 12

        Repeater {
            model: root.page ? root.page.sessionRows : []

            Item {
                id: row
                required property var modelData
                objectName: "sessionRow_" + modelData.id
                width: column.width
                height: 32
                opacity: fade.value

                SpringAnimator {
                    id: fade
                    preset: SpringAnimator.Hover
                    target: row.modelData.opacity
                }

                AgentIcon {
                    id: icon
                    anchors.verticalCenter: parent.verticalCenter
                    agent: row.modelData.agent
                    host: row.modelData.host
                    size: 32
                }

                Column {
                    anchors.left: icon.right
                    anchors.leftMargin: 10
                    anchors.right: hide.left
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter

                    Text {
                        width: parent.width
                        text: row.modelData.project
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.family: ButtonStyles.text.font
                        font.pixelSize: 16
                        font.weight: Font.Medium
                        font.letterSpacing: -0.48
                        color: "white"
                    }

                    Row {
                        width: parent.width
                        spacing: 6

                        Item {
                            width: 13
                            height: 13
                            anchors.verticalCenter: parent.verticalCenter

                            PhaseGlyph {
                                anchors.centerIn: parent
                                scale: 0.5
                                color: row.modelData.phaseColor
                                animated: row.modelData.animated
                            }
                        }

                        Text {
                            width: parent.width - 19
                            text: row.modelData.statusLine
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.family: ButtonStyles.text.font
                            font.pixelSize: 14
                            color: DS.N.muted
                        }
                    }
                }

                GlyphCircleStyle {
                    id: hide
                    objectName: "hide_" + row.modelData.id
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "xmark"
                    size: 22
                    glyph: 9
                    fill: DS.N.chip
                    tint: "white"
                    toolTip: "Hide this session"
                    accessibleName: "Hide " + row.modelData.project
                    onClicked: root.page.dismiss(row.modelData.id)
                }
            }
        }
    }
}
