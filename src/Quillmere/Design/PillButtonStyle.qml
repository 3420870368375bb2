import QtQuick
import Quillmere.Design

// A capsule action button: callout semibold text between 12 pt margins, at least 26 pt high;
// a light tint, or filled with the tint and black text when prominent.
Item {
    id: root

    property string label
    property color tint: "white"
    property bool prominent: false
    property string toolTip
    readonly property alias pressed: area.pressed
    signal clicked()

    implicitWidth: text.implicitWidth + 2 * ButtonStyles.pill.padding
    implicitHeight: Math.max(ButtonStyles.pill.minHeight, text.implicitHeight)
    scale: area.pressed ? ButtonStyles.pill.scale : 1
    opacity: area.pressed ? ButtonStyles.pill.opacity : 1

    Behavior on scale { NumberAnimation { duration: DS.Motion.press.duration; easing.type: Easing.BezierSpline; easing.bezierCurve: DS.Motion.press.bezier } }
    Behavior on opacity { NumberAnimation { duration: DS.Motion.press.duration; easing.type: Easing.BezierSpline; easing.bezierCurve: DS.Motion.press.bezier } }

    Rectangle {
        id: capsule
        anchors.fill: parent
        radius: height / 2
        color: ButtonStyles.pillFill(root.tint, root.prominent)
    }

    Text {
        id: text
        anchors.centerIn: parent
        text: root.label
        textFormat: Text.PlainText
        font.family: ButtonStyles.text.font
        font.pixelSize: ButtonStyles.pill.fontSize
        font.weight: Font.DemiBold
        color: ButtonStyles.pillTextColor(root.tint, root.prominent)
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        enabled: root.enabled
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
