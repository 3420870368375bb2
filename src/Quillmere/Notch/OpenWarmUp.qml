import QtQuick

// Draws the open panel's content once, soon after the start, into a texture nobody sees
// (this item sits under the black body): the first open then finds its shaders built, its
// glyphs cached and its images uploaded, instead of doing all that inside the animation.
// It waits for the window's first frame, so the start is not delayed, and is gone two
// frames later.
Item {
    id: root

    // The open content, built but hidden at rest.
    property Item source: null
    property int framesSeen: 0
    readonly property bool running: framesSeen >= 1 && framesSeen < 3 && source !== null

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
        }
    }

    Connections {
        target: root.Window.window
        enabled: root.framesSeen < 3
        function onFrameSwapped() { root.framesSeen += 1 }
    }
}
