import QtQuick
import Quillmere.Design

// One step of an agent: a small status symbol and one line of text.
Row {
    id: root

    property string icon
    property color tint: "white"
    property string text
    property bool dim: false

    spacing: 8

    Glyph {
        anchors.baseline: label.baseline
        symbol: root.icon
        font.pixelSize: 12
        color: root.tint
    }

    Text {
        id: label
        objectName: "stepText"
        width: Math.max(0, root.width - 20)
        text: root.text
        textFormat: Text.PlainText
        font.family: ButtonStyles.text.font
        font.pixelSize: 14
        color: root.dim ? DS.N.muted : "white"
        maximumLineCount: 1
        elide: Text.ElideMiddle
    }
}
