import QtQuick
import Quillmere.Design

// The placeholder of an empty page: a symbol, a headline, an explanation and, when
// `actionTitle` is set, a pill button that emits action().
Item {
    id: root

    property string symbol
    property string title
    property string detail
    property string actionTitle
    property color textColor: "white"
    signal action()

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    Column {
        id: column
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        spacing: 8

        Glyph {
            anchors.horizontalCenter: parent.horizontalCenter
            symbol: root.symbol
            font.pixelSize: ButtonStyles.text.title2
            color: DS.Ink.tertiary
        }

        Column {
            width: parent.width
            spacing: 2

            Text {
                objectName: "title"
                width: parent.width
                text: root.title
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                font.family: ButtonStyles.text.font
                font.pixelSize: ButtonStyles.text.headline
                font.weight: Font.DemiBold
                color: root.textColor
            }

            Text {
                objectName: "detail"
                width: parent.width
                text: root.detail
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                font.family: ButtonStyles.text.font
                font.pixelSize: ButtonStyles.text.subheadline
                color: DS.Ink.secondary
            }
        }

        Item {
            visible: root.actionTitle !== ""
            width: parent.width
            height: button.height + 4

            PillButtonStyle {
                id: button
                objectName: "action"
                y: 4
                anchors.horizontalCenter: parent.horizontalCenter
                label: root.actionTitle
                tint: "white"
                prominent: false
                onClicked: root.action()
            }
        }
    }
}
