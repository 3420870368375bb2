import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Design
import Quillmere.Settings

// The settings window's content: a sidebar of the tabs and the selected tab's detail. The
// detail builds the selected tab afresh each time it is selected, so a tab's own state
// (typed keys, the last install message) starts over.
Rectangle {
    id: root
    implicitWidth: 720
    implicitHeight: 560
    color: SettingsStyle.background

    readonly property var symbols: ["gearshape", "lock.shield", "sparkles", "bubble.left.and.text.bubble.right", "hammer"]

    Rectangle {
        id: sidebar
        width: 170
        anchors { top: parent.top; bottom: parent.bottom; left: parent.left }
        color: SettingsStyle.sidebar

        ListView {
            id: tabList
            objectName: "tabList"
            anchors { fill: parent; topMargin: 16; leftMargin: 8; rightMargin: 8 }
            model: ControlCenterModel.tabTitles
            currentIndex: ControlCenterModel.tab
            spacing: 2
            interactive: false
            Accessible.role: Accessible.PageTabList
            Accessible.name: "Settings tabs"
            delegate: Rectangle {
                id: row
                required property int index
                required property string modelData
                readonly property bool selected: index === ControlCenterModel.tab
                objectName: "tab-" + modelData
                width: ListView.view.width
                height: 28
                radius: 6
                color: selected ? SettingsStyle.selection : (area.containsMouse ? "#d8d8de" : "transparent")

                // A radio button of the sidebar: Qt offers no press action on page tabs.
                Accessible.role: Accessible.RadioButton
                Accessible.name: modelData
                Accessible.checkable: true
                Accessible.checked: selected
                Accessible.selected: selected
                Accessible.onPressAction: ControlCenterModel.tab = index

                Glyph {
                    id: icon
                    anchors { verticalCenter: parent.verticalCenter; left: parent.left; leftMargin: 8 }
                    symbol: root.symbols[row.index]
                    color: row.selected ? "white" : SettingsStyle.selection
                }
                Text {
                    anchors { verticalCenter: parent.verticalCenter; left: icon.right; leftMargin: 8 }
                    text: row.modelData
                    textFormat: Text.PlainText
                    color: row.selected ? "white" : SettingsStyle.primary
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

    Flickable {
        id: detail
        objectName: "detail"
        anchors { top: parent.top; bottom: parent.bottom; left: sidebar.right; right: parent.right }
        contentWidth: width
        contentHeight: page.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Loader {
            id: page
            objectName: "tabPage"
            x: 24
            y: 24
            width: detail.width - 48
            sourceComponent: [general, permissions, agents, feedback, playground][ControlCenterModel.tab]
            onLoaded: detail.contentY = 0
        }
    }

    Component { id: general; GeneralTab { } }
    Component { id: permissions; PermissionsTab { } }
    Component { id: agents; AgentsTab { } }
    Component { id: feedback; FeedbackTab { } }
    Component { id: playground; PlaygroundTab { } }
}
