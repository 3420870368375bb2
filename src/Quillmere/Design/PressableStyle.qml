import QtQuick
import Quillmere.Design

// Press feedback for a plain icon or text button: the content shrinks to 90 % and fades to
// 70 % while pressed. The whole bounding rectangle reacts, transparent parts too.
Item {
    id: root

    default property alias content: holder.data
    property string accessibleName
    property string toolTip
    readonly property alias pressed: area.pressed
    readonly property alias hovered: area.containsMouse
    signal clicked()

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    scale: area.pressed ? ButtonStyles.pressable.scale : 1
    opacity: area.pressed ? ButtonStyles.pressable.opacity : 1

    Behavior on scale { NumberAnimation { duration: DS.Motion.press.duration; easing.type: Easing.BezierSpline; easing.bezierCurve: DS.Motion.press.bezier } }
    Behavior on opacity { NumberAnimation { duration: DS.Motion.press.duration; easing.type: Easing.BezierSpline; easing.bezierCurve: DS.Motion.press.bezier } }

    Item {
        id: holder
        anchors.fill: parent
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
    Accessible.name: accessibleName !== "" ? accessibleName : toolTip
    Accessible.onPressAction: if (root.enabled) root.clicked()
}
