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

    // 0 → 1 as the boxes travel after a swap: each box is identified by its language, so the
    // one now in a slot comes from the other slot.
    SpringAnimator {
        id: swapMotion
        objectName: "swapMotion"
        preset: SpringAnimator.Page
        target: 1
    }
    readonly property real slotDistance: targetSlot.x - sourceSlot.x

    RowLayout {
    anchors.fill: parent
    spacing: 8

    component Box: Rectangle {
        id: box
        property string lang
        property bool editable
        readonly property string output: root.model ? root.model.trOutput : ""
        // Where the box came from: the other slot, until the swap is over.
        property real travel: 0
        transform: Translate { x: box.travel }
        // A new translation cross-fades with the one it replaces.
        property string shownOutput
        property string leavingOutput
        Component.onCompleted: shownOutput = output
        onOutputChanged: {
            if (editable || output === shownOutput)
                return
            leavingOutput = SearchTexts.targetText(shownOutput)
            shownOutput = output
            textFade.jumpTo(0)
            textFade.target = 1
        }
        SpringAnimator {
            id: textFade
            target: 1
        }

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
                color: box.editable ? "white"
                                    : Qt.rgba(DS.N.highlight.r, DS.N.highlight.g, DS.N.highlight.b,
                                              DS.N.highlight.a * textFade.value)
                text: box.editable ? (root.model ? root.model.trInput : "")
                                   : SearchTexts.targetText(box.output)
                onTextChanged: if (box.editable && root.model && text !== root.model.trInput) root.model.trInput = text
                Accessible.role: box.editable ? Accessible.EditableText : Accessible.StaticText
                Accessible.name: box.editable ? "Type to translate" : text

                Text {
                    objectName: box.editable ? "" : "leavingOutput"
                    visible: !box.editable && textFade.running
                    width: parent.width
                    text: box.leavingOutput
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    font: parent.font
                    color: DS.N.highlight
                    opacity: 1 - textFade.value
                }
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
        id: sourceSlot
        objectName: "sourceBox"
        lang: root.model ? root.model.trSource : ""
        editable: true
        travel: (1 - swapMotion.value) * root.slotDistance
    }

    PressableStyle {
        objectName: "swapLanguages"
        toolTip: "Swap languages"
        implicitWidth: 28
        implicitHeight: 28
        Layout.alignment: Qt.AlignVCenter
        onClicked: {
            if (!root.model)
                return
            root.model.swapLanguages()
            swapMotion.jumpTo(0)
            swapMotion.target = 1
        }
        Rectangle {
            width: 28
            height: 28
            radius: 14
            color: DS.N.chip
            Glyph { anchors.centerIn: parent; symbol: "arrow.left.arrow.right"; font.pixelSize: 12; font.weight: Font.Bold; color: "white" }
        }
    }

    Box {
        id: targetSlot
        objectName: "targetBox"
        lang: root.model ? root.model.trTarget : ""
        editable: false
        travel: -(1 - swapMotion.value) * root.slotDistance
    }
}
}
