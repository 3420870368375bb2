import QtQuick
import Quillmere.Design

// A small capsule chip: the label at 14 pt medium, tracking −0.42, in `text`, between 12 pt
// margins, always 32 pt high, on a capsule of `fill`. Pressed, it shrinks to 95 % and brightens.
Item {
    id: root

    property string label
    property color fill: DS.N.chip
    property color text: DS.N.chipText
    property string toolTip
    readonly property alias pressed: area.pressed
    signal clicked()

    implicitWidth: caption.implicitWidth + 2 * ButtonStyles.chip.padding
    implicitHeight: ButtonStyles.chip.height
    height: ButtonStyles.chip.height
    // 0 released, 1 pressed: the shrink and the brightening follow the press animation.
    property real pressAmount: area.pressed ? 1 : 0
    scale: 1 - (1 - ButtonStyles.chip.scale) * pressAmount

    Behavior on pressAmount { NumberAnimation { duration: DS.Motion.press.duration; easing.type: Easing.BezierSpline; easing.bezierCurve: DS.Motion.press.bezier } }

    Rectangle {
        objectName: "pressFill"
        anchors.fill: parent
        radius: height / 2
        color: ButtonStyles.pressedColor(root.fill, root.pressAmount)
    }

    Text {
        id: caption
        anchors.centerIn: parent
        text: root.label
        textFormat: Text.PlainText
        font.family: ButtonStyles.text.font
        font.pixelSize: ButtonStyles.chip.fontSize
        font.weight: Font.Medium
        font.letterSpacing: ButtonStyles.chip.tracking
        color: ButtonStyles.pressedColor(root.text, root.pressAmount)
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        enabled: root.enabled
        containmentMask: CapsuleMask { width: area.width; height: area.height }
        onClicked: root.clicked()
    }

    SurfaceToolTip {
        text: root.toolTip
        shown: area.containsMouse && !area.pressed
    }

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: if (root.enabled) root.clicked()
}
