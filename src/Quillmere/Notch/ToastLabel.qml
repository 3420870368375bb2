import QtQuick

// The short coloured word of a toast, on one line. With `maxWidth` it is cut in the middle.
Text {
    id: root

    property real maxWidth: 0

    width: maxWidth > 0 ? Math.min(implicitWidth, maxWidth) : implicitWidth
    textFormat: Text.PlainText
    font.family: "Inter"
    font.pixelSize: 14
    font.weight: Font.DemiBold
    font.letterSpacing: -0.3
    color: "white"
    maximumLineCount: 1
    wrapMode: Text.NoWrap
    elide: maxWidth > 0 ? Text.ElideMiddle : Text.ElideNone
    horizontalAlignment: Text.AlignRight
}
