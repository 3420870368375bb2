import QtQuick
import Quillmere.Design

// One transport button of the music page: a semibold symbol centred in a `frame` square. The
// press area reaches `hitPadding` past the square on every side while the layout sees only
// the square. A new symbol blurs in over the old one on the 0.38 spring.
Item {
    id: root

    property string symbol
    property int glyphSize: 17
    property int frame: 20
    property color tint: "white"
    property alias accessibleName: press.accessibleName
    property alias toolTip: press.toolTip
    readonly property alias pressed: press.pressed
    readonly property int hitPadding: 6
    signal clicked()

    width: frame
    height: frame

    PressableStyle {
        id: press
        objectName: "hitArea"
        x: -root.hitPadding
        y: -root.hitPadding
        width: root.frame + 2 * root.hitPadding
        height: root.frame + 2 * root.hitPadding
        onClicked: root.clicked()

        BlurReplace {
            x: root.hitPadding
            y: root.hitPadding
            width: root.frame
            height: root.frame
            value: ({ key: root.symbol })
            delegate: Glyph {
                objectName: "glyph"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                symbol: parent && parent.held ? parent.held.key : ""
                font.pixelSize: root.glyphSize
                font.weight: Font.DemiBold
                color: root.tint
            }
        }
    }
}
