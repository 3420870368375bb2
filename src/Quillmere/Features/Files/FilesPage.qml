import QtQuick
import Quillmere.Platform
import Quillmere.Design
import Quillmere.Features.Files

// The drawer's page: a tray with one tile per file, and the tile that sends files to a
// nearby device.
Item {
    id: root

    property FileShelf shelf: null
    property bool fileDragNearby: false
    // Whether files can be sent to a device from this computer.
    property bool canSend: shelf ? shelf.canSend : false
    readonly property bool empty: !shelf || shelf.count === 0
    property bool sendTargeted: false

    // Smooth spring: the drag-near border and the send tile's drop highlight.
    SpringAnimator { id: nearMotion; preset: SpringAnimator.Hover; target: root.fileDragNearby ? 1 : 0 }
    SpringAnimator { id: sendMotion; preset: SpringAnimator.Hover; target: root.sendTargeted ? 1 : 0 }
    // Bouncy spring: the drawer becoming empty or not.
    SpringAnimator { id: filledMotion; preset: SpringAnimator.Page; target: root.empty ? 0 : 1 }

    Item {
        id: tray
        objectName: "tray"
        width: parent.width - 136 - 16
        height: parent.height

        DashedBorder {
            objectName: "trayBorder"
            anchors.fill: parent
            color: Qt.rgba(1, 1, 1, 0.08 + 0.22 * nearMotion.value)
        }

        Column {
            objectName: "dropHint"
            anchors.centerIn: parent
            spacing: 4
            visible: opacity > 0.01
            opacity: 1 - filledMotion.value
            scale: 0.9 + 0.1 * opacity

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

        ListView {
            objectName: "tiles"
            anchors.fill: parent
            visible: !root.empty
            opacity: filledMotion.value
            clip: true
            orientation: ListView.Horizontal
            boundsBehavior: Flickable.StopAtBounds
            leftMargin: 16
            rightMargin: 16
            spacing: 12
            model: root.shelf ? root.shelf.model : null

            add: Transition {
                NumberAnimation { property: "opacity"; from: 0; to: 1; duration: ReduceMotion.active ? 200 : 240 }
                NumberAnimation { property: "scale"; from: 0.9; to: 1; duration: ReduceMotion.active ? 200 : 240; easing.type: ReduceMotion.active ? Easing.InOutQuad : Easing.OutCubic }
            }
            remove: Transition {
                NumberAnimation { property: "opacity"; to: 0; duration: ReduceMotion.active ? 200 : 240 }
                NumberAnimation { property: "scale"; to: 0.9; duration: ReduceMotion.active ? 200 : 240 }
            }
            displaced: Transition {
                NumberAnimation { property: "x"; duration: ReduceMotion.active ? 200 : 300; easing.type: Easing.InOutCubic }
            }

            delegate: Item {
                id: tile
                required property string fileId
                required property url url
                required property string name
                required property bool selected
                required property string uriList
                objectName: "tile-" + tile.name
                y: ((ListView.view ? ListView.view.height : height) - height) / 2
                width: 96
                height: 96

                Accessible.role: Accessible.ListItem
                Accessible.name: tile.name
                Accessible.selected: tile.selected
                Accessible.onPressAction: if (root.shelf) root.shelf.toggle(tile.fileId)
                FilePicture {
                    id: picture
                    url: tile.url
                    size: Qt.size(192, 192)
                }

                Rectangle {
                    anchors.fill: parent
                    radius: 10
                    color: Qt.rgba(0.18, 0.18, 0.18, 1)
                }
                // A thumbnail fills the tile; a type icon sits inside it.
                RoundedImage {
                    objectName: "picture"
                    anchors.fill: parent
                    anchors.margins: picture.thumbnail ? 0 : 14
                    radius: picture.thumbnail ? 10 : 0
                    image: picture.image
                }
                Glyph {
                    anchors.centerIn: parent
                    visible: picture.image === undefined
                    symbol: "doc"
                    font.pixelSize: 40
                    color: DS.N.label
                }

                Rectangle {
                    objectName: "nameCapsule"
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 5
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(nameText.implicitWidth + 12, parent.width - 10)
                    height: nameText.implicitHeight + 6
                    radius: height / 2
                    color: Qt.rgba(0, 0, 0, 0.65)
                    Text {
                        id: nameText
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, parent.parent.width - 22)
                        text: tile.name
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
                    border.width: tile.selected ? 2.5 : 0
                    border.color: DS.N.airdrop
                }

                // Dragging a tile up or down hands the file to another program; a
                // sideways drag scrolls the tray.
                Drag.dragType: Drag.Automatic
                Drag.supportedActions: Qt.CopyAction
                Drag.mimeData: ({ "text/uri-list": tile.uriList })
                Drag.active: dragOut.active
                DragHandler {
                    id: dragOut
                    target: null
                    xAxis.enabled: false
                }

                TapHandler {
                    onSingleTapped: if (root.shelf) root.shelf.toggle(tile.fileId)
                    onDoubleTapped: if (root.shelf) root.shelf.open(tile.fileId)
                }
                TapHandler {
                    acceptedButtons: Qt.RightButton
                    onTapped: (point) => {
                        const at = tile.mapToItem(root, point.position.x, point.position.y);
                        tileMenu.fileId = tile.fileId;
                        tileMenu.popup(at.x, at.y);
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
        scale: 1 + 0.03 * sendMotion.value
        color: Qt.rgba(DS.N.airdrop.r, DS.N.airdrop.g, DS.N.airdrop.b, 0.12 + 0.18 * sendMotion.value)

        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Send to Device")
        Accessible.onPressAction: if (root.shelf) root.shelf.sendTargets()

        DashedBorder {
            anchors.fill: parent
            color: Qt.rgba(DS.N.airdrop.r, DS.N.airdrop.g, DS.N.airdrop.b, 0.16 + 0.34 * sendMotion.value)
        }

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

        TapHandler {
            onTapped: if (root.shelf) root.shelf.sendTargets()
        }

        // Files dropped here are sent, not kept.
        DropArea {
            objectName: "sendDrop"
            anchors.fill: parent
            keys: ["text/uri-list"]
            onEntered: root.sendTargeted = true
            onExited: root.sendTargeted = false
            onDropped: (drop) => {
                root.sendTargeted = false;
                if (root.shelf)
                    root.shelf.sendDropped(drop.urls);
                drop.accept(Qt.CopyAction);
            }
        }
    }

    Connections {
        target: root.shelf
        function onDeviceChoiceNeeded(devices) {
            deviceMenu.devices = devices;
            deviceMenu.popup(tray.width + 16, 8);
        }
    }

    SurfaceMenu {
        id: tileMenu
        objectName: "tileMenu"
        property string fileId
        anchors.fill: parent
        z: 10
        accessibleName: qsTr("File")
        titles: [qsTr("Open"), qsTr("Show in Folder"), qsTr("Send to Device"), "-", qsTr("Remove from Drawer")]
        onChosen: (index) => {
            if (!root.shelf)
                return;
            if (index === 0)
                root.shelf.open(fileId);
            else if (index === 1)
                root.shelf.reveal(fileId);
            else if (index === 2)
                root.shelf.sendItem(fileId);
            else if (index === 4)
                root.shelf.remove(fileId);
        }
    }

    SurfaceMenu {
        id: deviceMenu
        objectName: "deviceMenu"
        property var devices: []
        anchors.fill: parent
        z: 10
        accessibleName: qsTr("Send to Device")
        titles: devices.map((device) => device.name)
        onChosen: (index) => { if (root.shelf) root.shelf.sendTo(devices[index].id) }
    }
}
