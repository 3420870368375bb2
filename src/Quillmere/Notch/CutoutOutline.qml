import QtQuick
import QtQuick.Shapes
import Quillmere.Notch

// The debug outline of the camera cut-out on the 800 × 440 canvas: dashed green, red once a
// probed view reaches under the camera, with a red bar below each part that does.
Item {
    id: root

    property rect cutout
    property real radius
    property var probes: ({})
    readonly property alias hits: hitModel.hits

    width: 800
    height: 440
    enabled: false

    CutoutHits {
        id: hitModel
        cutout: root.cutout
        probes: root.probes
    }

    Shape {
        objectName: "outline"
        x: root.cutout.x - 1
        y: 0
        width: root.cutout.width + 2
        height: root.cutout.height + 1

        ShapePath {
            strokeColor: hitModel.any ? "red" : "green"
            strokeWidth: 1
            strokeStyle: ShapePath.DashLine
            dashPattern: [3, 2]
            fillColor: "transparent"
            startX: 0.5; startY: 0
            PathLine { x: 0.5; y: root.cutout.height + 0.5 - root.radius }
            PathQuad { x: 0.5 + root.radius; y: root.cutout.height + 0.5; controlX: 0.5; controlY: root.cutout.height + 0.5 }
            PathLine { x: root.cutout.width + 1.5 - root.radius; y: root.cutout.height + 0.5 }
            PathQuad { x: root.cutout.width + 1.5; y: root.cutout.height + 0.5 - root.radius; controlX: root.cutout.width + 1.5; controlY: root.cutout.height + 0.5 }
            PathLine { x: root.cutout.width + 1.5; y: 0 }
        }
    }

    Repeater {
        model: hitModel.hits
        delegate: Rectangle {
            required property var modelData
            objectName: "hit-" + modelData.name
            x: modelData.x
            y: root.cutout.y + root.cutout.height + 2
            width: modelData.width
            height: 2
            color: "red"
            opacity: 0.9
        }
    }
}
