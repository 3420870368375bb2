import QtQuick
import Quillmere.Design
import Quillmere.Features.Search

// A dictionary answer: the word, its phonetic spelling and a button that pronounces it,
// then each sense with its part of speech, definition and example.
Column {
    id: root

    /// {word, phonetic, audio, senses: [{partOfSpeech, definition, example}]}
    property var entry: ({})
    property Pronouncer voice

    spacing: 10

    Row {
        spacing: 10

        TextEdit {
            id: word
            objectName: "dictionaryWord"
            readOnly: true
            selectByMouse: true
            text: root.entry.word || ""
            textFormat: TextEdit.PlainText
            font.family: "Inter"
            font.pixelSize: 22
            font.weight: Font.DemiBold
            font.letterSpacing: -0.5
            color: "white"
        }
        TextEdit {
            objectName: "dictionaryPhonetic"
            visible: (root.entry.phonetic || "") !== ""
            readOnly: true
            selectByMouse: true
            y: word.baselineOffset - baselineOffset
            text: root.entry.phonetic || ""
            textFormat: TextEdit.PlainText
            font.family: "Inter"
            font.pixelSize: 15
            color: DS.N.muted
        }
        PressableStyle {
            id: pronounce
            objectName: "pronounce"
            toolTip: "Hear it"
            readonly property string symbol: SearchTexts.pronounceSymbol(root.voice ? root.voice.speaking : false)
            implicitWidth: 28
            implicitHeight: 28
            onClicked: if (root.voice) root.voice.say(root.entry.word || "", root.entry.audio || "", "en-US")
            Rectangle {
                width: 28
                height: 28
                radius: 14
                color: Qt.rgba(DS.N.highlight.r, DS.N.highlight.g, DS.N.highlight.b, 0.14)
                Glyph {
                    anchors.centerIn: parent
                    symbol: pronounce.symbol
                    font.pixelSize: 13
                    color: DS.N.highlight
                }
            }
        }
    }

    Repeater {
        model: root.entry.senses || []
        Column {
            required property var modelData
            width: root.width
            spacing: 2

            TextEdit {
                objectName: "partOfSpeech"
                readOnly: true
                selectByMouse: true
                text: modelData.partOfSpeech
                textFormat: TextEdit.PlainText
                font.family: "Inter"
                font.pixelSize: 12
                font.weight: Font.Medium
                font.italic: true
                color: DS.N.label
            }
            TextEdit {
                objectName: "definition"
                width: parent.width
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                text: modelData.definition
                textFormat: TextEdit.PlainText
                font.family: "Inter"
                font.pixelSize: 15
                color: "white"
            }
            TextEdit {
                objectName: "example"
                visible: modelData.example !== ""
                width: parent.width
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                text: visible ? SearchTexts.quotedExample(modelData.example) : ""
                textFormat: TextEdit.PlainText
                font.family: "Inter"
                font.pixelSize: 13
                color: DS.N.muted
            }
        }
    }
}
