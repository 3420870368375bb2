import QtQuick

// Draws the open panel's content once into a texture nobody sees (this item sits under the
// black body): the first open then finds its shaders built, its glyphs cached and its images
// uploaded, instead of doing all that inside the animation. It starts once `armed` (after
// the window's first frame, so the start is not delayed, and on a drawn surface: nothing in
// a surface at opacity 0 is drawn) and is gone once its texture has been drawn.
Item {
    id: root

    // The open content, built but hidden at rest.
    property Item source: null
    property bool armed: false
    property bool done: false
    readonly property bool running: armed && !done && source !== null

    width: 1
    height: 1

    Loader {
        active: root.running
        sourceComponent: ShaderEffectSource {
            objectName: "openWarmUp"
            width: 1
            height: 1
            sourceItem: root.source
            // At the content's own size, so text is drawn as the open panel draws it.
            textureSize: root.source ? Qt.size(Math.max(1, root.source.width), Math.max(1, root.source.height))
                                     : Qt.size(1, 1)
            live: false
            hideSource: false
            onScheduledUpdateCompleted: root.done = true
        }
    }
}
