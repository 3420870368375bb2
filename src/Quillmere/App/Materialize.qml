import QtQuick
import Qt5Compat.GraphicalEffects
import Quillmere

// Content that materialises with progress: faded, blurred and shrunk about its top centre at 0,
// unchanged at 1. Blur needs a GPU scene graph; the software one shows no blur.
Item {
    id: root

    property real progress: 1
    readonly property real blurRadius: Transitions.materializeBlur(progress)

    opacity: Transitions.materializeOpacity(progress)
    scale: Transitions.materializeScale(progress)
    transformOrigin: Item.Top
    layer.enabled: blurRadius > 0.05 && GraphicsInfo.api !== GraphicsInfo.Software
    layer.effect: FastBlur {
        radius: root.blurRadius * 2
        transparentBorder: true
    }
}
