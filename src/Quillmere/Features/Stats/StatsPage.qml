import QtQuick
import QtQuick.Layouts
import Quillmere.Design
import Quillmere.Features.Stats

// The stats page: processor, memory, network and storage in four tiles. The page counts as
// a viewer of the sampler while it is visible (a closed notch hides it without unloading it).
Item {
    id: root

    property SystemStats stats: null
    readonly property bool onScreen: visible && stats !== null
    property SystemStats viewing: null

    function follow() {
        if (viewing && (!onScreen || viewing !== stats)) {
            viewing.stop()
            viewing = null
        }
        if (onScreen && !viewing) {
            viewing = stats
            viewing.start()
        }
    }
    onOnScreenChanged: follow()
    onStatsChanged: follow()
    Component.onCompleted: follow()
    Component.onDestruction: if (viewing) viewing.stop()

    RowLayout {
        anchors.fill: parent
        spacing: 8

        Repeater {
            model: root.stats ? root.stats.tiles : []

            Rectangle {
                id: tile
                required property var modelData
                required property int index
                objectName: "statsTile" + index
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                radius: 16
                color: DS.N.card
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.title + ", " + modelData.value + ", " + modelData.detail

                readonly property color tint: DS.N[modelData.colour]

                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 0

                    RowLayout {
                        spacing: 4
                        Glyph {
                            symbol: tile.modelData.symbol
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            color: DS.N.label
                        }
                        Text {
                            objectName: "tileTitle"
                            text: tile.modelData.title
                            textFormat: Text.PlainText
                            font.family: "Inter"
                            font.pixelSize: 12
                            font.weight: Font.Medium
                            font.letterSpacing: -0.36
                            color: DS.N.label
                        }
                    }
                    Item {
                        Layout.fillHeight: true
                        Layout.minimumHeight: 6
                    }
                    Item {
                        Layout.fillWidth: true
                        Layout.preferredHeight: value.implicitHeight

                        // One line that shrinks to 0.7 of its size at most to fit.
                        NumericText {
                            id: value
                            objectName: "tileValue"
                            anchors.left: parent.left
                            transformOrigin: Item.Left
                            scale: Math.max(0.7, Math.min(1, parent.width / Math.max(1, implicitWidth)))
                            width: implicitWidth
                            height: implicitHeight
                            text: tile.modelData.value
                            font: Qt.font({ family: "Inter", pixelSize: 20, weight: Font.DemiBold, letterSpacing: -0.6 })
                            color: "white"
                        }
                    }
                    Text {
                        objectName: "tileDetail"
                        Layout.fillWidth: true
                        text: tile.modelData.detail
                        textFormat: Text.PlainText
                        font.family: "Inter"
                        font.pixelSize: 12
                        font.letterSpacing: -0.2
                        color: DS.N.muted
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                    Item {
                        Layout.minimumHeight: 8
                        Layout.fillHeight: true
                    }
                    Item {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 18

                        Sparkline {
                            objectName: "tileSparkline"
                            anchors.fill: parent
                            visible: !tile.modelData.isMeter
                            values: tile.modelData.history
                            maxValue: tile.modelData.scale
                            color: tile.tint
                        }
                        Meter {
                            objectName: "tileMeter"
                            anchors.fill: parent
                            visible: tile.modelData.isMeter
                            value: tile.modelData.meter
                            color: tile.tint
                        }
                    }
                }
            }
        }
    }
}
