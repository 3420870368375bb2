import QtQuick
import Quillmere

// The drawer's page: a tray with one tile per file, and the tile that sends files to a
// nearby device.
Item {
    id: root

    property FileShelf shelf: null
    property bool fileDragNearby: false
    // Whether files can be sent to a device from this computer.
    property bool canSend: false
    readonly property bool empty: !shelf || shelf.count === 0

    Item {
        id: tray
        objectName: "tray"
        width: parent.width - 136 - 16
        height: parent.height

        Rectangle {
            objectName: "trayBorder"
            anchors.fill: parent
            radius: 20
            color: "transparent"
            border.width: 1.6
            border.color: Qt.rgba(1, 1, 1, root.fileDragNearby ? 0.3 : 0.08)
        }

        Column {
            objectName: "dropHint"
            anchors.centerIn: parent
            spacing: 4
            visible: root.empty

            Glyph {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 28
                height: 28
                symbol: "folder"
                font.pixelSize: 22
                color: DS.N.muted
            }
            Text {
                text: qsTr("Drop files here")
                font.family: "Inter"
                font.pixelSize: 16
                font.weight: Font.Medium
                font.letterSpacing: -0.48
                color: DS.N.muted
            }
        }

        Flickable {
            objectName: "tiles"
            anchors.fill: parent
            visible: !root.empty
            clip: true
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            contentWidth: tiles.implicitWidth + 32
            contentHeight: height

            Row {
                id: tiles
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12

                Repeater {
                    model: root.shelf ? root.shelf.itemList : []

                    delegate: Item {
                        id: tile
                        required property var modelData
                        objectName: "tile-" + modelData.name
                        width: 96
                        height: 96

                        Rectangle {
                            anchors.fill: parent
                            radius: 10
                            color: Qt.rgba(0.18, 0.18, 0.18, 1)
                            clip: true

                            Glyph {
                                anchors.centerIn: parent
                                visible: picture.status !== Image.Ready
                                symbol: "doc"
                                font.pixelSize: 40
                                color: DS.N.label
                            }
                            Image {
                                id: picture
                                anchors.fill: parent
                                source: tile.modelData.image ? tile.modelData.url : ""
                                sourceSize: Qt.size(192, 192)
                                fillMode: Image.PreserveAspectCrop
                                asynchronous: true
                                visible: status === Image.Ready
                            }
                        }

                        Rectangle {
                            objectName: "nameCapsule"
                            anchors.bottom: parent.bottom
                            anchors.bottomMargin: 5
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: Math.min(name.implicitWidth + 12, parent.width - 10)
                            height: name.implicitHeight + 6
                            radius: height / 2
                            color: Qt.rgba(0, 0, 0, 0.65)
                            Text {
                                id: name
                                anchors.centerIn: parent
                                width: Math.min(implicitWidth, parent.parent.width - 22)
                                text: tile.modelData.name
                                textFormat: Text.PlainText
                                font.family: "Inter"
                                font.pixelSize: 11
                                font.weight: Font.DemiBold
                                color: "white"
                                elide: Text.ElideMiddle
                                maximumLineCount: 1
                            }
                        }

                        Rectangle {
                            objectName: "selectionRing"
                            anchors.fill: parent
                            radius: 10
                            color: "transparent"
                            border.width: tile.modelData.selected ? 2.5 : 0
                            border.color: DS.N.airdrop
                        }

                        TapHandler {
                            onSingleTapped: if (root.shelf) root.shelf.toggle(tile.modelData.id)
                            onDoubleTapped: if (root.shelf) root.shelf.open(tile.modelData.id)
                        }
                    }
                }
            }
        }

        GlyphCircleStyle {
            objectName: "clearDrawer"
            visible: !root.empty
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 10
            symbol: "xmark"
            size: 24
            glyph: 10
            toolTip: qsTr("Clear drawer")
            accessibleName: qsTr("Clear drawer")
            onClicked: if (root.shelf) root.shelf.clear()
        }
    }

    Rectangle {
        objectName: "sendTile"
        x: tray.width + 16
        width: 136
        height: parent.height
        radius: 20
        color: Qt.rgba(DS.N.airdrop.r, DS.N.airdrop.g, DS.N.airdrop.b, 0.12)
        border.width: 1.6
        border.color: Qt.rgba(DS.N.airdrop.r, DS.N.airdrop.g, DS.N.airdrop.b, 0.16)

        Column {
            anchors.centerIn: parent
            spacing: 4

            Glyph {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 40
                height: 40
                symbol: "airplayaudio"
                font.pixelSize: 26
                color: DS.N.airdrop
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Send to Device")
                font.family: "Inter"
                font.pixelSize: 16
                font.weight: Font.Medium
                font.letterSpacing: -0.48
                color: DS.N.muted
            }
            Text {
                objectName: "sendLine"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: !root.empty
                text: !root.canSend ? qsTr("Unavailable")
                      : root.shelf && root.shelf.selectedCount > 0 ? qsTr("Send %1").arg(root.shelf.selectedCount)
                      : qsTr("Send all")
                font.family: "Inter"
                font.pixelSize: 12
                font.weight: Font.Medium
                color: DS.N.label
            }
        }
    }
}
