import QtQuick
import Qt5Compat.GraphicalEffects
import Quillmere.Platform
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
        ConicalGradient {
            id: paint
            anchors.fill: parent
            angle: root.glow.startAngle
            visible: false
            gradient: Gradient {
                GradientStop { position: 0.0; color: "pink" }
                GradientStop { position: 0.25; color: "purple" }
                GradientStop { position: 0.5; color: "blue" }
                GradientStop { position: 0.75; color: "cyan" }
                GradientStop { position: 1.0; color: "pink" }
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
        OpacityMask {
            anchors.fill: parent
            source: paint
            maskSource: outline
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
            layer.effect: FastBlur { radius: root.glow.blurRadius; transparentBorder: true }
        }
    }
}
