import QtQuick
import QtQuick.Shapes

// The drawer's dashed outline: 3.2 wide, 12 on and 8 off, drawn inside the item's bounds.
Shape {
    id: root

    property color color: "white"
    property real radius: 20
    readonly property real lineWidth: 3.2
    readonly property real inset: lineWidth / 2
    readonly property real r: Math.max(0, Math.min(radius - inset, (width - lineWidth) / 2, (height - lineWidth) / 2))

    ShapePath {
        strokeColor: root.color
        strokeWidth: root.lineWidth
        strokeStyle: ShapePath.DashLine
        // In units of the line width.
        dashPattern: [12 / root.lineWidth, 8 / root.lineWidth]
        dashOffset: 0
        capStyle: ShapePath.FlatCap
        joinStyle: ShapePath.MiterJoin
        miterLimit: 10
        fillColor: "transparent"
        startX: root.inset + root.r
        startY: root.inset
        PathLine { x: root.width - root.inset - root.r; y: root.inset }
        PathArc { x: root.width - root.inset; y: root.inset + root.r; radiusX: root.r; radiusY: root.r }
        PathLine { x: root.width - root.inset; y: root.height - root.inset - root.r }
        PathArc { x: root.width - root.inset - root.r; y: root.height - root.inset; radiusX: root.r; radiusY: root.r }
        PathLine { x: root.inset + root.r; y: root.height - root.inset }
        PathArc { x: root.inset; y: root.height - root.inset - root.r; radiusX: root.r; radiusY: root.r }
        PathLine { x: root.inset; y: root.inset + root.r }
        PathArc { x: root.inset + root.r; y: root.inset; radiusX: root.r; radiusY: root.r }
    }
}
