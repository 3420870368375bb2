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
    // Only while shown: a hidden blur still following its item's size would ask for a frame
    // after every frame that moves it.
    readonly property bool blurring: blurRadius > 0.05 && root.gpu && root.visible
    readonly property bool gpu: GraphicsInfo.api !== GraphicsInfo.Software
    // What is declared inside is the content.
    default property alias content: held.data
    // While blurring, the blurred content is left for someone else to draw: `blurResult` (a
    // texture provider covering this item and `blurReach` around it, before its scale and
    // opacity).
    property bool drawnElsewhere: false
    readonly property Item blurResult: blur.result
    readonly property real blurReach: blur.resultReach

    opacity: Transitions.materializeOpacity(progress)
    scale: fadeOnly ? 1 : Transitions.materializeScale(progress)
    transformOrigin: Item.Top

    Item {
        id: held
        anchors.fill: parent
    }

    // Set at the first blur: a source that was never drawn asks for a frame at every change of
    // its size; once drawn, it waits for the next blur.
    property bool blurredOnce: false
    onBlurringChanged: if (blurring) blurredOnce = true

    // The blur's source and passes are made at the first blur and kept between materialises,
    // with their textures: made at the start of each one, they cost its first frame. Idle,
    // they draw nothing. Smooth, as the blur's own result is drawn: its last, narrowest frames
    // draw the source as it is.
    ShaderEffectSource {
        id: blurSource
        visible: false
        sourceItem: root.blurring || root.blurredOnce ? held : null
        hideSource: root.blurring
        live: root.blurring
        smooth: true
    }
    BlurEffect {
        id: blur
        anchors.fill: parent
        drawn: !root.drawnElsewhere
        visible: root.blurring
        source: blurSource
        radius: root.blurRadius * 2
    }
}
