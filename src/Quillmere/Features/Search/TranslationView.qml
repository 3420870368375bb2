import QtQuick
import QtQuick.Layouts
import Quillmere.Platform
import Quillmere.Design
import Quillmere.Features.Search

// The translation box: the typed text in its language, a swap button, and the translation
// with buttons to hear and copy it.
Item {
    id: root

    property QuickSearch model
    property Pronouncer voice

    implicitHeight: 112
    height: 112

    RowLayout {
    anchors.fill: parent
    spacing: 8

    component Box: Rectangle {
        id: box
        property string lang
        property bool editable
        readonly property string output: root.model ? root.model.trOutput : ""

        Layout.fillWidth: true
        Layout.fillHeight: true
        radius: 14
        color: Qt.rgba(1, 1, 1, 0.06)

        Column {
            anchors.fill: parent
            anchors.margins: 12
            spacing: 6

            RowLayout {
                width: parent.width
                spacing: 6
                Text {
                    objectName: box.editable ? "sourceLanguage" : "targetLanguage"
                    text: SearchTexts.languageName(box.lang)
                    textFormat: Text.PlainText
                    font.family: "Inter"
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    font.letterSpacing: -0.36
                    color: DS.N.label
                }
                Glyph {
                    id: spinner
                    objectName: box.editable ? "" : "translationBusy"
                    visible: !box.editable && root.model !== null && root.model.trBusy
                    symbol: "arrow.clockwise"
                    font.pixelSize: 11
                    color: "white"
                    RotationAnimator on rotation {
                        from: 0; to: 360; duration: 900
                        loops: Animation.Infinite
                        running: spinner.visible && !ReduceMotion.active
                    }
                }
                Item { Layout.fillWidth: true }
                PressableStyle {
                    objectName: box.editable ? "" : "hearTranslation"
                    visible: !box.editable
                    toolTip: "Hear it"
                    implicitWidth: 16
                    implicitHeight: 16
                    onClicked: if (root.voice) root.voice.say(box.output, "", box.lang)
                    Glyph { anchors.centerIn: parent; symbol: "speaker.wave.2"; font.pixelSize: 11; color: DS.N.highlight }
                }
                PressableStyle {
                    objectName: box.editable ? "" : "copyTranslation"
                    visible: !box.editable
                    toolTip: "Copy"
                    implicitWidth: 16
                    implicitHeight: 16
                    onClicked: SearchTexts.copy(box.output)
                    Glyph { anchors.centerIn: parent; symbol: "doc.on.doc"; font.pixelSize: 11; color: DS.N.label }
                }
            }

            TextEdit {
                objectName: box.editable ? "translationInput" : "translationOutput"
                width: parent.width
                readOnly: !box.editable
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                font.family: "Inter"
                font.pixelSize: 20
                font.weight: Font.DemiBold
                font.letterSpacing: -0.6
                color: box.editable ? "white" : DS.N.highlight
                text: box.editable ? (root.model ? root.model.trInput : "")
                                   : SearchTexts.targetText(box.output)
                onTextChanged: if (box.editable && root.model && text !== root.model.trInput) root.model.trInput = text
                Accessible.role: box.editable ? Accessible.EditableText : Accessible.StaticText
                Accessible.name: box.editable ? "Type to translate" : text

                Text {
                    visible: box.editable && parent.text === ""
                    text: "Type to translate"
                    font: parent.font
                    color: DS.N.muted
                }
            }
        }
    }

    Box {
        objectName: "sourceBox"
        lang: root.model ? root.model.trSource : ""
        editable: true
    }

    PressableStyle {
        objectName: "swapLanguages"
        toolTip: "Swap languages"
        implicitWidth: 28
        implicitHeight: 28
        Layout.alignment: Qt.AlignVCenter
        onClicked: if (root.model) root.model.swapLanguages()
        Rectangle {
            width: 28
            height: 28
            radius: 14
            color: DS.N.chip
            Glyph { anchors.centerIn: parent; symbol: "arrow.left.arrow.right"; font.pixelSize: 12; font.weight: Font.Bold; color: "white" }
        }
    }

    Box {
        objectName: "targetBox"
        lang: root.model ? root.model.trTarget : ""
        editable: false
    }
}
}
