import QtQuick
import Quillmere.Design

// A round icon button: the symbol, bold at `glyph` points in `tint`, centred in a circle of
// `size` filled with `fill`. Presses anywhere in the circle count; pressed, it shrinks to 92 %
// and brightens.
Item {
    id: root

    property string symbol
    property real size: 32
    property real glyph: 14
    property color fill: DS.N.chip
    property color tint: "white"
    property string toolTip
    property string accessibleName
    readonly property alias pressed: area.pressed
    signal clicked()

    implicitWidth: size
    implicitHeight: size
    // 0 released, 1 pressed: the shrink and the brightening follow the press animation.
    property real pressAmount: area.pressed ? 1 : 0
    scale: 1 - (1 - ButtonStyles.glyphCircle.scale) * pressAmount

    Behavior on pressAmount { NumberAnimation { duration: DS.Motion.press.duration; easing.type: Easing.BezierSpline; easing.bezierCurve: DS.Motion.press.bezier } }

    Rectangle {
        objectName: "pressFill"
        anchors.centerIn: parent
        width: root.size
        height: root.size
        radius: root.size / 2
        color: ButtonStyles.pressedColor(root.fill, root.pressAmount)
    }

    Glyph {
        anchors.centerIn: parent
        symbol: root.symbol
        font.pixelSize: root.glyph
        font.bold: true
        color: ButtonStyles.pressedColor(root.tint, root.pressAmount)
    }

    MouseArea {
        id: area
        anchors.centerIn: parent
        width: root.size
        height: root.size
        hoverEnabled: true
        enabled: root.enabled
        containmentMask: CapsuleMask { width: root.size; height: root.size }
        onClicked: root.clicked()
    }

    SurfaceToolTip {
        text: root.toolTip
        shown: area.containsMouse && !area.pressed
    }

    Accessible.role: Accessible.Button
    Accessible.name: accessibleName !== "" ? accessibleName : toolTip
    Accessible.onPressAction: if (root.enabled) root.clicked()
}
