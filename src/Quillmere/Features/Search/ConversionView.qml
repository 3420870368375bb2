import QtQuick
import Quillmere.Design
import Quillmere.Features.Search

// A calculator, unit or currency answer: the question, the result large, and the rate line
// when there is one.
Column {
    id: root

    /// {input, output, detail}
    property var c: ({})

    spacing: 4

    Text {
        objectName: "conversionInput"
        text: SearchTexts.conversionInput(root.c.input || "")
        textFormat: Text.PlainText
        font.family: "Inter"
        font.pixelSize: 15
        font.letterSpacing: -0.2
        color: DS.N.muted
    }
    TextEdit {
        objectName: "conversionOutput"
        readOnly: true
        selectByMouse: true
        text: root.c.output || ""
        textFormat: TextEdit.PlainText
        font.family: "Inter"
        font.pixelSize: 30
        font.weight: Font.Bold
        font.letterSpacing: -1
        color: "white"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Item {
        visible: (root.c.detail || "") !== ""
        width: detail.implicitWidth
        height: detail.implicitHeight + 2
        Text {
            id: detail
            objectName: "conversionDetail"
            y: 2
            text: root.c.detail || ""
            textFormat: Text.PlainText
            font.family: "Inter"
            font.pixelSize: 12
            font.weight: Font.Medium
            font.letterSpacing: -0.36
            color: DS.N.label
        }
    }
}
