import QtQuick
import Quillmere

// What an agent asks to do: its project, how many other prompts wait, the headline and the
// request itself, selectable so it can be copied.
Column {
    id: root

    // The shown prompt as AgentsPageModel.approval gives it.
    property var item: ({})

    spacing: 8

    Row {
        spacing: 6

        Text {
            objectName: "approvalProject"
            text: root.item.project ?? ""
            textFormat: Text.PlainText
            font.family: ButtonStyles.text.font
            font.pixelSize: 12
            font.weight: Font.Medium
            font.letterSpacing: -0.36
            color: DS.N.label
        }

        Text {
            objectName: "approvalMore"
            visible: text !== ""
            text: root.item.moreText ?? ""
            textFormat: Text.PlainText
            font.family: ButtonStyles.text.font
            font.pixelSize: 12
            font.weight: Font.Medium
            color: DS.N.label
        }
    }

    Text {
        objectName: "approvalHeadline"
        width: root.width
        text: root.item.headline ?? ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.family: ButtonStyles.text.font
        font.pixelSize: 24
        font.weight: Font.DemiBold
        color: DS.Accent.attention
    }

    Flickable {
        width: root.width
        height: Math.max(0, root.height - y)
        clip: true
        contentWidth: width
        contentHeight: request.implicitHeight
        boundsBehavior: Flickable.StopAtBounds

        TextEdit {
            id: request
            objectName: "approvalRequest"
            width: parent.width
            text: root.item.request ?? ""
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAnywhere
            font.family: "monospace"
            font.pixelSize: 13
            color: Qt.rgba(1, 1, 1, 0.9)
            selectionColor: DS.N.highlight
        }
    }
}
