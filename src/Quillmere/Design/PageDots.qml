import QtQuick
import Quillmere.Design

// One dot per page (raw values): the current page's dot white and 16 wide, the others 6 wide,
// amber when their page needs the user. Clicking a dot emits select(page).
Item {
    id: root

    property var pages: []
    property string current
    property var attention: []
    signal select(string page)

    implicitWidth: row.width - 4
    implicitHeight: 22

    Row {
        id: row
        x: -2
        spacing: 0

        Repeater {
            model: root.pages

            delegate: Item {
                id: dot
                required property string modelData
                readonly property bool isCurrent: modelData === root.current

                objectName: "dot-" + modelData
                width: capsule.width + 4
                height: 22

                SpringAnimator {
                    id: selection
                    preset: SpringAnimator.Hover
                    target: dot.isCurrent ? 1 : 0
                }

                Rectangle {
                    id: capsule
                    anchors.centerIn: parent
                    width: Indicators.dotWidthAt(selection.value)
                    height: 6
                    radius: 3
                    color: DS.mix(Indicators.restingDotColor(dot.modelData, root.attention), "white", selection.value)
                }

                MouseArea {
                    id: area
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: root.select(dot.modelData)
                }

                SurfaceToolTip {
                    text: Indicators.pageName(dot.modelData)
                    shown: area.containsMouse && !area.pressed
                }

                Accessible.role: Accessible.Button
                Accessible.name: Indicators.pageName(modelData)
                Accessible.onPressAction: root.select(dot.modelData)
            }
        }
    }
}
