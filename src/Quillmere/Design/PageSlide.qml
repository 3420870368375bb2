import QtQuick
import Quillmere.Design

// Content moved horizontally by `offset`, at opacity `progress`, blurred by (1 − progress) × 6.
// `fadeOnly` drops the blur (the Reduce Motion form).
Item {
    id: root

    property real offset: 0
    property real progress: 1
    property bool fadeOnly: false
    readonly property real blurRadius: fadeOnly ? 0 : Transitions.pageSlideBlur(progress)

    opacity: Transitions.pageSlideOpacity(progress)
    transform: Translate { x: root.offset }
    // Not while hidden: a page waiting at progress 0 would keep a blur that nobody draws.
    layer.enabled: visible && blurRadius > 0.05 && GraphicsInfo.api !== GraphicsInfo.Software
    // Smooth, as the blur's own result is drawn: its last, narrowest frames draw the layer as it is.
    layer.smooth: true
    layer.effect: BlurEffect { radius: root.blurRadius * 2 }
}
