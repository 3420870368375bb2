import QtQuick
import Quillmere.Design
import Quillmere.Features.Agents

// Every session, one row each; the focused one stands out, the others are dimmed. Rows keep
// their identity by session, so those that come and go fade in and out while the rest move.
ListView {
    id: root

    property AgentsPageModel page: null
    readonly property int hoverDuration: page ? page.hoverMilliseconds() : 0
    readonly property int hoverEasing: page ? page.hoverEasing() : Easing.Linear

    clip: true
    spacing: 12
    boundsBehavior: Flickable.StopAtBounds
    model: root.page ? root.page.rows : null

    add: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: root.hoverDuration; easing.type: root.hoverEasing }
        NumberAnimation { property: "scale"; from: 0.9; to: 1; duration: root.hoverDuration; easing.type: root.hoverEasing }
    }
    remove: Transition {
        NumberAnimation { property: "opacity"; to: 0; duration: root.hoverDuration; easing.type: root.hoverEasing }
        NumberAnimation { property: "scale"; to: 0.9; duration: root.hoverDuration; easing.type: root.hoverEasing }
    }
    displaced: Transition {
        NumberAnimation { properties: "x,y"; duration: root.hoverDuration; easing.type: root.hoverEasing }
    }

    delegate: Item {
        id: entry
        required property var row
        required property string sessionId
        width: ListView.view.width
        height: 32

        Item {
            id: line
            objectName: "sessionRow_" + entry.sessionId
            anchors.fill: parent
            opacity: fade.value

            SpringAnimator {
                id: fade
                preset: SpringAnimator.Hover
                target: entry.row.opacity
            }

            AgentIcon {
                id: icon
                anchors.verticalCenter: parent.verticalCenter
                agent: entry.row.agent
                host: entry.row.host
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
                    text: entry.row.project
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
                            color: entry.row.phaseColor
                            animated: entry.row.animated
                        }
                    }

                    Text {
                        width: parent.width - 19
                        text: entry.row.statusLine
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
                objectName: "hide_" + entry.row.id
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                symbol: "xmark"
                size: 22
                glyph: 9
                fill: DS.N.chip
                tint: "white"
                toolTip: "Hide this session"
                accessibleName: "Hide " + entry.row.project
                onClicked: root.page.dismiss(entry.row.id)
            }
        }
    }
}
