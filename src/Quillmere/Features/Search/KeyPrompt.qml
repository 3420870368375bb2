import QtQuick
import QtQuick.Layouts
import Quillmere.Design
import Quillmere.Features.Search

// Asks for the web-answer key: what it is for, a masked field, and "Save & ask".
Column {
    id: root

    property QuickSearch model
    /// The text typed into the key field.
    property string key: ""

    function save() {
        if (key === "")
            return
        if (model)
            model.setTavilyKey(key)
        field.clear()
        key = ""
    }

    spacing: 10

    Text {
        objectName: "keyMessage"
        width: root.width
        text: SearchTexts.keyPromptMessage()
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: "Inter"
        font.pixelSize: 14
        color: DS.N.muted
    }

    RowLayout {
        width: root.width
        spacing: 8

        Rectangle {
            Layout.fillWidth: true
            height: 32
            radius: 16
            color: DS.N.chip

            TextInput {
                id: field
                objectName: "keyField"
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                verticalAlignment: TextInput.AlignVCenter
                echoMode: TextInput.Password
                font.family: "Inter"
                font.pixelSize: 14
                color: "white"
                clip: true
                text: root.key
                onTextChanged: root.key = text
                onAccepted: root.save()
                Accessible.role: Accessible.EditableText
                Accessible.name: SearchTexts.keyPlaceholder()

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: field.text === ""
                    text: SearchTexts.keyPlaceholder()
                    font: field.font
                    color: DS.N.muted
                }
            }
        }

        SmallChipStyle {
            objectName: "saveKey"
            label: "Save & ask"
            enabled: SearchTexts.canSaveKey(root.key)
            opacity: enabled ? 1 : 0.5
            onClicked: root.save()
        }
    }
}
