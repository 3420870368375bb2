import QtQuick
import QtQuick.Shapes as Shapes
import Quillmere.Platform
import Quillmere.Design
import Quillmere.Features.Search

// The turning coloured border around the search field while a spoken question is heard;
// the louder the microphone, the wider and brighter its soft stroke.
Item {
    id: root

    property real level: 0
    property real shownLevel: Math.max(0, Math.min(1, level))
    // The glow's state now; time moves it through the frame timer below.
    property var glow: SearchTexts.glow(shownLevel)

    Behavior on shownLevel { NumberAnimation { duration: 80; easing.type: Easing.Linear } }

    FrameAnimation {
        running: root.visible && !ReduceMotion.active
        onTriggered: root.glow = SearchTexts.glow(root.shownLevel)
    }
    onShownLevelChanged: glow = SearchTexts.glow(shownLevel)

    component Ring: Item {
        id: ring
        property real strokeWidth
        anchors.fill: parent
        // Colours run clockwise from the glow's angle (0 at the top); the shape's gradient
        // runs counter-clockwise from three o'clock, hence the mirrored angle and stops.
        Shapes.Shape {
            id: paint
            anchors.fill: parent
            visible: false
            Shapes.ShapePath {
                strokeWidth: -1
                fillGradient: Shapes.ConicalGradient {
                    centerX: paint.width / 2
                    centerY: paint.height / 2
                    angle: 90 - root.glow.startAngle
                    GradientStop { position: 0.0; color: "pink" }
                    GradientStop { position: 0.25; color: "cyan" }
                    GradientStop { position: 0.5; color: "blue" }
                    GradientStop { position: 0.75; color: "purple" }
                    GradientStop { position: 1.0; color: "pink" }
                }
                PathLine { x: paint.width; y: 0 }
                PathLine { x: paint.width; y: paint.height }
                PathLine { x: 0; y: paint.height }
                PathLine { x: 0; y: 0 }
            }
        }
        Rectangle {
            id: outline
            anchors.fill: parent
            radius: 20
            color: "transparent"
            border.width: ring.strokeWidth
            border.color: "white"
            visible: false
        }
        MaskEffect {
            anchors.fill: parent
            source: ShaderEffectSource { sourceItem: paint }
            maskSource: ShaderEffectSource { sourceItem: outline }
        }
    }

    Ring {
        objectName: "sharpStroke"
        strokeWidth: 2
    }
    Item {
        anchors.fill: parent
        opacity: root.glow.opacity
        Ring {
            id: soft
            objectName: "softStroke"
            strokeWidth: 6
            layer.enabled: true
            layer.effect: BlurEffect { radius: root.glow.blurRadius }
        }
    }
}
