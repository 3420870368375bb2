import QtQuick
import Quillmere.Design

// The one session there is: its project, phase, latest activity and how long ago it moved.
Item {
    id: root

    // The session as AgentsPageModel.focused gives it.
    property var s: ({})
    property string elapsed

    Column {
        width: root.width
        spacing: 8

        Row {
            spacing: 8

            AgentIcon {
                anchors.verticalCenter: parent.verticalCenter
                agent: root.s.agent ?? ""
                host: root.s.host ?? ""
                size: 20
            }

            Text {
                objectName: "sessionProject"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, root.width - 28)
                text: root.s.project ?? ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: ButtonStyles.text.font
                font.pixelSize: 12
                font.weight: Font.Medium
                font.letterSpacing: -0.36
                color: DS.N.label
            }
        }

        Row {
            spacing: 12

            PhaseGlyph {
                objectName: "sessionGlyph"
                anchors.verticalCenter: parent.verticalCenter
                color: root.s.phaseColor ?? "white"
                animated: root.s.animated ?? false
            }

            // A new phase swaps the headline; the old one blurs away.
            BlurReplace {
                anchors.verticalCenter: parent.verticalCenter
                value: ({ key: root.s.phase ?? "", word: root.s.label ?? "", shimmering: root.s.animated ?? false })
                delegate: ShimmerText {
                    objectName: "sessionPhase"
                    text: parent ? parent.held.word : ""
                    active: parent ? parent.held.shimmering : false
                    font: Qt.font({ family: ButtonStyles.text.font, pixelSize: 24, weight: Font.DemiBold })
                }
            }
        }

        Text {
            objectName: "sessionActivity"
            width: root.width
            // Cut in the middle, so a long path keeps its file name.
            text: TextFit.elideMiddle(root.s.lastActivity ?? "", font, width, maximumLineCount)
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.family: ButtonStyles.text.font
            font.pixelSize: 14
            font.letterSpacing: -0.14
            Accessible.role: Accessible.StaticText
            Accessible.name: root.s.lastActivity ?? ""
            color: DS.N.muted
        }
    }

    Text {
        objectName: "sessionElapsed"
        anchors.bottom: parent.bottom
        text: root.elapsed
        textFormat: Text.PlainText
        font.family: ButtonStyles.text.font
        font.pixelSize: 12
        font.weight: Font.Medium
        color: DS.N.label
    }
}
