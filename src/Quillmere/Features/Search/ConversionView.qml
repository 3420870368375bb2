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
    // A new result rolls in, counting up.
    NumericText {
        objectName: "conversionOutput"
        text: root.c.output || ""
        font: Qt.font({ family: "Inter", pixelSize: 30, weight: Font.Bold, letterSpacing: -1 })
        color: "white"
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
