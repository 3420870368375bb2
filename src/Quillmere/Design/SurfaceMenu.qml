import QtQuick
import Quillmere.Design

// The surface's context menu: dark rows in the surface's font, opened at the pointer and
// laid over the whole panel (or page). A title "-" is a divider. A press anywhere outside it closes it; so do Escape and the
// panel closing, which the controller reports.
Item {
    id: root

    property var titles: []
    property string accessibleName: "Notch"
    readonly property bool open: visible
    // Where the rows are, in the coordinates of this item's parent.
    readonly property rect area: Qt.rect(box.x + x, box.y + y, box.width, box.height)

    signal chosen(int index)

    visible: false

    // Opens with its top-left corner at (px, py), moved in as far as the panel needs.
    function popup(px, py) {
        box.x = Math.max(4, Math.min(px, width - box.width - 4));
        box.y = Math.max(4, Math.min(py, height - box.height - 4));
        visible = true;
    }

    function close() {
        visible = false;
    }

    function choose(index) {
        close();
        chosen(index);
    }

    // Everywhere outside the rows: a press closes the menu and goes no further.
    MouseArea {
        objectName: "menuOutside"
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onPressed: root.close()
    }

    Rectangle {
        id: box
        objectName: "contextMenu"
        width: 180
        height: rows.implicitHeight + 8
        radius: 10
        color: "black"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.16)
        Accessible.role: Accessible.PopupMenu
        Accessible.name: root.accessibleName

        // The menu's own padding takes presses without closing it.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }

        Column {
            id: rows
            x: 4
            y: 4
            width: box.width - 8

            Repeater {
                model: root.titles

                Rectangle {
                    id: row
                    required property string modelData
                    required property int index
                    readonly property bool divider: modelData === "-"
                    objectName: "menuItem_" + index
                    width: rows.width
                    height: divider ? 9 : 26
                    radius: 6
                    color: pointer.containsMouse && !divider ? DS.N.chip : "transparent"

                    Text {
                        id: label
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !row.divider
                        text: row.modelData
                        textFormat: Text.PlainText
                        font.family: ButtonStyles.text.font
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        color: "white"
                    }

                    Rectangle {
                        visible: row.divider
                        anchors.centerIn: parent
                        width: parent.width - 16
                        height: 1
                        color: Qt.rgba(1, 1, 1, 0.16)
                    }

                    MouseArea {
                        id: pointer
                        anchors.fill: parent
                        enabled: !row.divider
                        hoverEnabled: true
                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                        onClicked: root.choose(row.index)
                    }

                    Accessible.role: row.divider ? Accessible.Separator : Accessible.MenuItem
                    Accessible.name: row.divider ? "" : row.modelData
                    Accessible.onPressAction: if (!row.divider) root.choose(row.index)
                }
            }
        }
    }
}
