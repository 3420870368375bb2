import QtQuick
import Quillmere.Design
import Quillmere.Features.Calendar

// A calendar event's colour bar, title and place, and with `showDuration` its length. It
// shows no start time. Long texts are cut to one line.
Item {
    id: root

    property var event
    property bool showDuration: false
    readonly property real textWidth: Math.max(width - 12, 0)
    readonly property real extraWidth: showDuration ? 6 + 3 + 6 + length.implicitWidth : 0

    implicitWidth: 12 + Math.max(title.implicitWidth, placeSymbol.implicitWidth + 4 + place.implicitWidth + extraWidth)
    implicitHeight: 44

    Row {
    anchors.fill: parent
    spacing: 8

    Rectangle {
        objectName: "colorBar"
        anchors.verticalCenter: parent.verticalCenter
        width: 4
        height: 44
        radius: 2
        color: root.event ? root.event.color : "white"
    }

    Column {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0

        Text {
            id: title
            objectName: "title"
            width: Math.min(implicitWidth, root.textWidth)
            height: 24
            verticalAlignment: Text.AlignVCenter
            text: root.event ? root.event.title : ""
            textFormat: Text.PlainText
            font.family: "Inter"
            font.pixelSize: 16
            font.weight: Font.Medium
            font.letterSpacing: -0.48
            color: "white"
            maximumLineCount: 1
            elide: Text.ElideRight
        }

        Row {
            id: detail
            height: 20
            spacing: 6

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Glyph {
                    id: placeSymbol
                    objectName: "placeSymbol"
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: root.event ? EventText.placeSymbol(root.event) : "mappin"
                    font.pixelSize: 11
                    color: DS.N.muted
                }
                Text {
                    id: place
                    objectName: "place"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, Math.max(root.textWidth - placeSymbol.implicitWidth - 4 - root.extraWidth, 0))
                    text: root.event ? root.event.place : ""
                    textFormat: Text.PlainText
                    font.family: "Inter"
                    font.pixelSize: 14
                    font.letterSpacing: -0.14
                    color: DS.N.muted
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
            }
            Rectangle {
                visible: root.showDuration
                anchors.verticalCenter: parent.verticalCenter
                width: 3
                height: 3
                radius: 1.5
                color: DS.N.muted
            }
            Text {
                id: length
                objectName: "duration"
                visible: root.showDuration
                anchors.verticalCenter: parent.verticalCenter
                text: root.event ? EventText.duration((root.event.end - root.event.start) / 1000) : ""
                textFormat: Text.PlainText
                font.family: "Inter"
                font.pixelSize: 14
                font.letterSpacing: -0.14
                color: DS.N.muted
            }
        }
    }
}
}
