import QtQuick
import QtQuick.Layouts

// The panel style of a volume or brightness toast: the level symbol and a wide bar, 48 high.
Item {
    id: root

    property string symbol
    property real value: 0

    implicitHeight: 48

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 12
        spacing: 24

        SymbolCell {
            objectName: "levelSymbol"
            Layout.preferredWidth: 24
            Layout.preferredHeight: 24
            symbol: root.symbol
            size: 17
            effect: "replace"
        }
        LevelBar {
            objectName: "levelBar"
            Layout.fillWidth: true
            Layout.preferredHeight: 10
            value: root.value
        }
    }
}
