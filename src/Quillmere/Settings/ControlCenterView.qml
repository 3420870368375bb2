import QtQuick
import Quillmere

// The settings window's content: a sidebar of the tabs and the selected tab's detail.
Rectangle {
    id: root
    implicitWidth: 720
    implicitHeight: 560
    color: "#1e1e1e"

    Rectangle {
        id: sidebar
        width: 170
        anchors { top: parent.top; bottom: parent.bottom; left: parent.left }
        color: "#262626"

        ListView {
            id: tabList
            objectName: "tabList"
            anchors { fill: parent; topMargin: 36; leftMargin: 8; rightMargin: 8 }
            model: ControlCenterModel.tabTitles
            currentIndex: ControlCenterModel.tab
            spacing: 2
            interactive: false
            delegate: Rectangle {
                id: row
                required property int index
                required property string modelData
                readonly property bool selected: index === ControlCenterModel.tab
                width: ListView.view.width
                height: 28
                radius: 6
                color: selected ? "#3d6df2" : (area.containsMouse ? "#333333" : "transparent")

                Accessible.role: Accessible.PageTab
                Accessible.name: modelData
                Accessible.selected: selected
                Accessible.onPressAction: ControlCenterModel.tab = index

                Text {
                    anchors { verticalCenter: parent.verticalCenter; left: parent.left; leftMargin: 10 }
                    text: row.modelData
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 13
                }
                MouseArea {
                    id: area
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: ControlCenterModel.tab = row.index
                }
            }
        }
    }

    Item {
        id: detail
        anchors { top: parent.top; bottom: parent.bottom; left: sidebar.right; right: parent.right }

        Text {
            objectName: "tabTitle"
            anchors.centerIn: parent
            text: ControlCenterModel.tabTitles[ControlCenterModel.tab]
            textFormat: Text.PlainText
            color: "#d0d0d0"
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }
    }
}
