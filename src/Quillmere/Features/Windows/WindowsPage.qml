import QtQuick
import QtQuick.Window
import Quillmere.Design
import Quillmere.Features.Windows

// The windows page: the frontmost windows of other programs on the notch's screen as a row
// of icons, the presets that fit their number as small diagrams (a click applies one), and
// "Dismantle", which puts every window back. Without a window manager to move windows
// through, it says so.
Item {
    id: root

    property QtObject state: null
    property WindowService win: null
    // "Open settings" on the placeholder: the settings window's permissions tab explains.
    signal settingsRequested()

    readonly property bool trusted: win !== null && win.trusted
    readonly property int presetCount: trusted ? win.presets.length : 0
    // The screen the notch's window is on.
    function screenFrame() {
        return Qt.rect(Screen.virtualX, Screen.virtualY, Screen.width, Screen.height)
    }

    Component.onCompleted: {
        if (win)
            win.refresh(screenFrame())
        if (state)
            state.windowPresetCount = presetCount
    }
    onPresetCountChanged: if (state) state.windowPresetCount = presetCount

    EmptyState {
        objectName: "locked"
        anchors.fill: parent
        visible: !root.trusted
        symbol: "lock.shield"
        title: "Accessibility access needed"
        detail: "Needed to move & resize windows. Grant it in Privacy & Security ▸ Accessibility."
        actionTitle: "Open settings"
        onAction: {
            if (root.win)
                root.win.refreshTrust()
            root.settingsRequested()
        }
    }

    EmptyState {
        objectName: "noWindows"
        anchors.fill: parent
        visible: root.trusted && root.win.windows.length === 0
        symbol: "macwindow"
        title: "No windows on this desktop"
        detail: "Tip: drag any window up into the notch to snap it."
    }

    Column {
        objectName: "arrangement"
        anchors.centerIn: parent
        width: parent.width
        spacing: 12
        visible: root.trusted && root.win.windows.length > 0

        Item {
            objectName: "header"
            width: parent.width
            height: 28

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                Row {
                    objectName: "icons"
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: -10

                    Repeater {
                        model: root.win ? root.win.windows : []

                        Rectangle {
                            required property var modelData
                            visible: modelData.icon !== ""
                            width: visible ? 24 : 0
                            height: 24
                            radius: 8
                            color: "black"
                            border.width: 3
                            border.color: "black"

                            Image {
                                anchors.fill: parent
                                anchors.margins: 3
                                source: parent.modelData.icon
                                sourceSize: Qt.size(48, 48)
                                fillMode: Image.PreserveAspectFit
                            }

                            SurfaceToolTip {
                                text: parent.modelData.appName
                                shown: iconHover.containsMouse
                            }
                            MouseArea {
                                id: iconHover
                                anchors.fill: parent
                                hoverEnabled: true
                                acceptedButtons: Qt.NoButton
                            }
                        }
                    }
                }

                Text {
                    objectName: "count"
                    anchors.verticalCenter: parent.verticalCenter
                    readonly property int n: root.win ? root.win.windows.length : 0
                    text: n + " window" + (n === 1 ? "" : "s") + " on this desktop"
                    textFormat: Text.PlainText
                    font.family: "Inter"
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    font.letterSpacing: -0.36
                    color: DS.N.label
                }
            }

            PressableStyle {
                objectName: "dismantle"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: dismantleText.implicitWidth + 24
                height: 28
                enabled: root.win !== null && root.win.canDismantle
                opacity: enabled ? 1 : 0.4
                toolTip: "Put every window back where it was"
                accessibleName: "Dismantle"
                onClicked: root.win.dismantle()

                Rectangle {
                    width: parent.width
                    height: 28
                    radius: 14
                    color: DS.N.destructiveFill

                    Text {
                        id: dismantleText
                        anchors.centerIn: parent
                        text: "Dismantle"
                        textFormat: Text.PlainText
                        font.family: "Inter"
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        font.letterSpacing: -0.36
                        color: DS.N.destructive
                    }
                }
            }
        }

        Rectangle {
            objectName: "presetCard"
            width: parent.width
            height: tiles.height + 32
            radius: 20
            color: DS.N.card

            Row {
                id: tiles
                x: 16
                y: 16
                spacing: 16

                Repeater {
                    model: root.win ? root.win.presets : []

                    PressableStyle {
                        id: tile
                        required property var modelData
                        required property int index
                        readonly property bool active: root.win.activePresetID === modelData.id
                        objectName: "preset-" + modelData.id
                        width: 86
                        height: 64
                        toolTip: modelData.name
                        accessibleName: modelData.name
                        onClicked: root.win.apply(modelData.id, root.screenFrame())

                        Item {
                            width: 86
                            height: 64

                            Rectangle {
                                objectName: "outline"
                                anchors.fill: parent
                                radius: 8
                                color: "transparent"
                                border.width: 3
                                border.color: tile.active ? "white" : DS.N.tile
                            }

                            Repeater {
                                model: tile.modelData.blocks

                                Rectangle {
                                    required property rect modelData
                                    required property int index
                                    readonly property var window: root.win && index < root.win.windows.length
                                                                  ? root.win.windows[index] : null
                                    objectName: "block" + index
                                    x: modelData.x
                                    y: modelData.y
                                    width: modelData.width
                                    height: modelData.height
                                    radius: 3
                                    color: tile.active ? Qt.rgba(1, 1, 1, 0.85) : DS.N.tile

                                    Image {
                                        anchors.centerIn: parent
                                        width: 12
                                        height: 12
                                        visible: parent.window !== null && parent.window.icon !== ""
                                        source: visible ? parent.window.icon : ""
                                        sourceSize: Qt.size(24, 24)
                                        fillMode: Image.PreserveAspectFit
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
