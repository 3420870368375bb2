import QtQuick
import Quillmere.Design

// One transport button of the music page: a symbol centred in a square, with press feedback.
PressableStyle {
    id: root

    property string symbol
    property int glyphSize: 17
    property int frame: 20
    property color tint: "white"

    width: frame
    height: frame

    Glyph {
        objectName: "glyph"
        width: root.frame
        height: root.frame
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        symbol: root.symbol
        font.pixelSize: root.glyphSize
        color: root.tint
    }
}
