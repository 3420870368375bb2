import QtQuick
import Quillmere.Platform

// A system symbol name drawn with the icon font.
Text {
    property string symbol

    text: Symbols.glyph(symbol)
    textFormat: Text.PlainText
    font.family: Symbols.fontFamily
    font.pixelSize: 16
    color: "white"
    Accessible.ignored: true
}
