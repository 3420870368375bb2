import QtQuick
import Quillmere.Design

// Content that materialises with progress: faded, blurred and shrunk about its top centre at 0,
// unchanged at 1. `fadeOnly` keeps only the fade (the Reduce Motion form). Blur needs a GPU
// scene graph; the software one shows no blur.
Item {
    id: root

    property real progress: 1
    property bool fadeOnly: false
    readonly property real blurRadius: fadeOnly ? 0 : Transitions.materializeBlur(progress)

    opacity: Transitions.materializeOpacity(progress)
    scale: fadeOnly ? 1 : Transitions.materializeScale(progress)
    transformOrigin: Item.Top
    layer.enabled: blurRadius > 0.05 && GraphicsInfo.api !== GraphicsInfo.Software
    // Smooth, as the blur's own result is drawn: its last, narrowest frames draw the layer as it is.
    layer.smooth: true
    layer.effect: BlurEffect { radius: root.blurRadius * 2 }
}
