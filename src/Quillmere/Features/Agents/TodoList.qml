import QtQuick
import Quillmere.Design

// The focused session's steps: its to-do list with a progress header, or else its latest tools.
Item {
    id: root

    // The steps as AgentsPageModel.steps gives them.
    property var steps: ({})
    readonly property bool hasTodos: steps.hasTodos ?? false

    Row {
        id: header
        visible: root.hasTodos
        spacing: 8

        ProgressRing {
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            progress: root.steps.progress ?? 0
            color: "white"
            lineWidth: 2.5
        }

        Text {
            objectName: "todoHeader"
            anchors.verticalCenter: parent.verticalCenter
            text: root.steps.header ?? ""
            textFormat: Text.PlainText
            font.family: ButtonStyles.text.font
            font.pixelSize: 12
            font.weight: Font.Medium
            font.letterSpacing: -0.36
            color: DS.N.label
        }
    }

    Text {
        id: heading
        objectName: "stepsHeading"
        visible: !root.hasTodos
        text: root.steps.heading ?? ""
        textFormat: Text.PlainText
        font.family: ButtonStyles.text.font
        font.pixelSize: 12
        font.weight: Font.Medium
        font.letterSpacing: -0.36
        color: DS.N.label
    }

    Flickable {
        y: (root.hasTodos ? header.height : heading.height) + 10
        width: root.width
        height: Math.max(0, root.height - y)
        clip: true
        interactive: root.hasTodos
        contentWidth: width
        contentHeight: rows.implicitHeight
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: rows
            width: parent.width
            spacing: 8

            Repeater {
                model: root.steps.rows ?? []

                StepRow {
                    required property var modelData
                    required property int index
                    objectName: "step_" + index
                    width: rows.width
                    icon: modelData.icon
                    tint: modelData.tint
                    text: modelData.text
                    dim: modelData.dim
                }
            }

            Text {
                objectName: "noSteps"
                visible: text !== ""
                text: root.steps.emptyText ?? ""
                textFormat: Text.PlainText
                font.family: ButtonStyles.text.font
                font.pixelSize: 14
                color: DS.N.muted
            }
        }
    }
}
