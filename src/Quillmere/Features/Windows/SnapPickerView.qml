import QtQuick
import Quillmere.Design
import Quillmere.Features.Windows

// The snap layouts a dragged window can drop into: one small diagram per layout, drawn from
// the geometry the hit test uses. The zone under the pointer and its layout's outline are
// white.
Item {
    id: root

    property QtObject state

    readonly property int hitLayout: state && state.hasSnapHit ? state.snapHitLayout : -1
    readonly property int hitZone: state && state.hasSnapHit ? state.snapHitZone : -1

    SnapPickerGeometry { id: geometry }

    Item {
        id: card
        objectName: "snapCard"
        x: 12
        y: 8
        width: 628
        height: 90

        Rectangle {
            anchors.fill: parent
            radius: 20
            color: DS.N.card
        }

        // The tile strip; its origin is the one the hit test measures from.
        Item {
            id: strip
            objectName: "snapStrip"
            x: 16
            y: 17

            Repeater {
                model: geometry.layouts
                delegate: Item {
                    id: tile
                    required property var modelData
                    required property int index
                    readonly property bool lit: root.hitLayout === index

                    objectName: "snapTile" + index
                    x: modelData.x
                    y: modelData.y
                    width: modelData.width
                    height: modelData.height

                    Rectangle {
                        anchors.fill: parent
                        radius: 8
                        color: "transparent"
                        border.width: 3
                        border.color: tile.lit ? "white" : DS.N.tile
                        Behavior on border.color { ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }
                    }

                    Repeater {
                        model: tile.modelData.zones
                        delegate: Rectangle {
                            required property var modelData
                            required property int index

                            objectName: "snapZone" + tile.index + "_" + index
                            x: modelData.x
                            y: modelData.y
                            width: modelData.width
                            height: modelData.height
                            radius: 3
                            color: tile.lit && root.hitZone === index ? "white" : DS.N.tile
                            Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }
                        }
                    }

                    HoverHandler { id: hover }
                    SurfaceToolTip {
                        text: tile.modelData.name
                        shown: hover.hovered
                    }
                    Accessible.name: tile.modelData.name
                }
            }
        }
    }
}
