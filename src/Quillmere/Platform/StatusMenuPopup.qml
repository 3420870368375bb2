import QtQuick

// The status item's menu where the tray draws none: dark rows, the shortcut at the right,
// picked with the pointer or with Up, Down, Return and Escape.
Rectangle {
    id: root

    // Each row: { id, title, shortcut, enabled, separator }.
    property var rows: []
    // Answers choose(id) and dismiss().
    property var popup: null
    property color background: "black"
    property color borderColor: Qt.rgba(1, 1, 1, 0.16)
    property color highlight: Qt.rgba(1, 1, 1, 0.12)
    property color textColor: "white"
    property color dimColor: Qt.rgba(1, 1, 1, 0.4)
    property color shortcutColor: Qt.rgba(1, 1, 1, 0.62)
    property string fontFamily: "Inter"
    property int current: -1

    readonly property real widest: {
        let most = 0;
        for (const row of rows) {
            if (row.separator)
                continue;
            const key = row.shortcut ? metrics.advanceWidth(row.shortcut) + 32 : 0;
            most = Math.max(most, metrics.advanceWidth(row.title) + key);
        }
        return most;
    }

    function pickable(index) {
        return index >= 0 && index < rows.length && !rows[index].separator && rows[index].enabled;
    }

    // The next pickable row after `from` in `step`'s direction, wrapping; `from` if none.
    function next(from, step) {
        for (let i = 1; i <= rows.length; ++i) {
            const index = ((from + step * i) % rows.length + rows.length) % rows.length;
            if (pickable(index))
                return index;
        }
        return from;
    }

    function choose(index) {
        if (pickable(index) && popup)
            popup.choose(rows[index].id);
    }

    implicitWidth: Math.max(180, Math.ceil(widest) + 40)
    // From the rows, not the column: the column lays itself out only when next drawn, and
    // the window is placed by this size before that.
    implicitHeight: rows.reduce((height, row) => height + (row.separator ? 9 : 26), 8)
    color: background
    border.width: 1
    border.color: borderColor
    focus: true
    Accessible.role: Accessible.PopupMenu
    Accessible.name: "Quillmere"

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Down) {
            current = next(current < 0 ? -1 : current, 1);
        } else if (event.key === Qt.Key_Up) {
            current = next(current < 0 ? rows.length : current, -1);
        } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            choose(current);
        } else if (event.key === Qt.Key_Escape) {
            if (popup)
                popup.dismiss();
        } else {
            return;
        }
        event.accepted = true;
    }

    FontMetrics {
        id: metrics
        font.family: root.fontFamily
        font.pixelSize: 13
        font.weight: Font.Medium
    }

    Column {
        id: column
        x: 4
        y: 4
        width: root.width - 8

        Repeater {
            model: root.rows

            Rectangle {
                id: row
                required property var modelData
                required property int index
                readonly property bool divider: modelData.separator
                readonly property bool usable: !divider && modelData.enabled
                objectName: "statusMenuRow_" + index
                width: column.width
                height: divider ? 9 : 26
                radius: 6
                color: root.current === index && usable ? root.highlight : "transparent"

                Text {
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !row.divider
                    text: row.modelData.title
                    textFormat: Text.PlainText
                    font: metrics.font
                    color: row.usable ? root.textColor : root.dimColor
                }

                Text {
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !row.divider && text !== ""
                    text: row.modelData.shortcut
                    textFormat: Text.PlainText
                    font: metrics.font
                    color: row.usable ? root.shortcutColor : root.dimColor
                }

                Rectangle {
                    visible: row.divider
                    anchors.centerIn: parent
                    width: parent.width - 16
                    height: 1
                    color: root.borderColor
                }

                MouseArea {
                    anchors.fill: parent
                    enabled: !row.divider
                    hoverEnabled: true
                    onEntered: root.current = row.usable ? row.index : -1
                    onClicked: root.choose(row.index)
                }

                Accessible.role: row.divider ? Accessible.Separator : Accessible.MenuItem
                Accessible.name: row.divider ? "" : row.modelData.title
                Accessible.description: row.divider ? "" : row.modelData.shortcut
                Accessible.onPressAction: root.choose(row.index)
            }
        }
    }
}
