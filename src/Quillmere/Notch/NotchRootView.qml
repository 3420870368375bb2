import QtQuick
import Quillmere.Platform
import Quillmere.Base
import Quillmere.Design
import Quillmere.Features.Agents
import Quillmere.Features.Search
import Quillmere.Features.Windows
import Quillmere.Notch

// The whole content of one notch panel: the outline filled black at the size and radii the
// state asks for, the closed band or the open panel inside it, and the surface's own
// behaviour (entrance, hit area, file drop, context menu). The stores are the singletons the
// Shell gives the engine.
Item {
    id: root

    required property NotchState state
    required property NotchController controller
    property bool dropTargeted: false
    // Set at the first hover or open and never cleared: the page stays built from then on.
    property bool pageUsed: pageAsked
    readonly property bool pageAsked: state.hovering || state.isOpen
    readonly property string headerPage: state.snapActive ? "windows" : state.page
    onPageAskedChanged: if (pageAsked) pageUsed = true

    readonly property size surfaceSize: state.isOpen ? state.openSize : state.closedSize
    readonly property bool pill: state.style !== "notch"
    readonly property bool ringShown: dropTargeted && state.contentVisible && !state.snapActive
    // Room around the outline for the outer half of the rim and the drop ring.
    readonly property real strokeRoom: 1
    // Room around the outline for the open shadow's blur and offset.
    readonly property real shadowRoom: 40
    // The entrance is over (the value too: the spring starts only once its target has
    // followed `appeared`). Until then the surface is see-through, or at opacity 0 not drawn
    // at all, nor anything in it: the warm-ups wait for it.
    readonly property bool entered: state.appeared && !appearMotion.running && appearMotion.value > 0.999

    width: 800
    height: 440

    NotchProbeKey {
        id: probeKey
        collecting: Prefs.showNotchArea
    }

    SpringAnimator { id: widthMotion; preset: root.controller.motion; target: root.surfaceSize.width }
    SpringAnimator { id: heightMotion; preset: root.controller.motion; target: root.surfaceSize.height }
    SpringAnimator { id: topRadiusMotion; preset: root.controller.motion; target: root.controller.topRadius }
    SpringAnimator { id: bottomRadiusMotion; preset: root.controller.motion; target: root.controller.bottomRadius }
    SpringAnimator { id: appearMotion; preset: root.controller.motion; target: root.state.appeared ? 1 : 0 }
    SpringAnimator { id: contentMotion; preset: SpringAnimator.Content; target: root.state.contentVisible ? 1 : 0 }
    SpringAnimator { id: bandMotion; preset: SpringAnimator.Content; target: root.state.isOpen ? 0 : 1 }
    SpringAnimator { id: shadowMotion; preset: root.controller.motion; target: root.state.isOpen ? 1 : 0 }
    SpringAnimator { id: ringMotion; preset: SpringAnimator.Hover; target: root.ringShown ? 1 : 0 }

    SystemPalette { id: desktop; colorGroup: SystemPalette.Active }

    // Each nudge steps the state by one; the shake runs linearly over that step.
    property real shakeTravel: root.state.nudge
    Behavior on shakeTravel { NumberAnimation { duration: 420; easing.type: Easing.Linear } }

    Item {
        id: surface
        objectName: "surface"
        x: (root.width - width) / 2
        y: root.state.topMargin
        width: widthMotion.value
        height: heightMotion.value
        opacity: appearMotion.value
        transform: [
            Scale {
                origin.x: surface.width / 2
                origin.y: 0
                xScale: 0.2 + 0.8 * appearMotion.value
                yScale: 0.4 + 0.6 * appearMotion.value
            },
            Shake { travel: root.shakeTravel }
        ]

        // Draws the open panel's chain of effects once, hidden under the black body: a masked
        // layer holding content that materialises, at sizes that are not powers of two like
        // the panel's (the GL driver builds other shaders for those). The first open then does
        // not stall while the driver builds them. Three frames, each asking for the next.
        Loader {
            id: warmUp
            property int frames: 0
            active: root.entered && frames < 3 && GraphicsInfo.api !== GraphicsInfo.Software
            anchors.centerIn: parent
            width: 9
            height: 7
            sourceComponent: Item {
                objectName: "effectsWarmUp"
                layer.enabled: true
                layer.effect: MaskEffect {
                    maskSource: body
                    maskEdges: body.pictureEdges
                    maskCuts: body.pictureCuts
                }
                Materialize {
                    anchors.fill: parent
                    progress: 0.5
                    Rectangle { anchors.fill: parent; color: "black" }
                }
                // Its last frames, where the blur is too narrow to show, draw the layer as it is.
                Materialize {
                    anchors.fill: parent
                    progress: 0.99
                    Rectangle { anchors.fill: parent; color: "black" }
                }
                // The open content's last frames show it still shrunk but no longer blurred:
                // text and rounded boxes drawn at a scale take other shaders.
                Item {
                    anchors.fill: parent
                    scale: 0.9
                    Rectangle { anchors.fill: parent; radius: 2; color: "black" }
                    Text { text: "x"; color: "black" }
                }
            }
            Connections {
                target: root.Window.window
                enabled: warmUp.active
                function onFrameSwapped() {
                    warmUp.frames += 1;
                    root.Window.window.update();
                }
            }
        }

        // Under the body, so nothing of it shows.
        OpenWarmUp {
            id: openWarmUp
            anchors.centerIn: parent
            source: openColumn
            armed: root.entered && header.status === Loader.Ready
        }

        // Cast only while open; a spring overshoot below zero draws nothing.
        NotchShapeItem {
            id: shadow
            objectName: "shadow"
            readonly property real amount: Math.max(0, shadowMotion.value)
            visible: amount > 0.001
            x: -root.shadowRoom
            y: -root.shadowRoom + 10 * amount
            width: parent.width + 2 * root.shadowRoom
            height: parent.height + 2 * root.shadowRoom
            margin: root.shadowRoom
            topRadius: topRadiusMotion.value
            bottomRadius: bottomRadiusMotion.value
            color: "black"
            blur: 24 * amount
            opacity: 0.5 * amount
        }

        NotchShapeItem {
            id: body
            objectName: "body"
            anchors.fill: parent
            anchors.margins: -root.strokeRoom
            margin: root.strokeRoom
            topRadius: topRadiusMotion.value
            bottomRadius: bottomRadiusMotion.value
            color: "black"
            strokeColor: Qt.rgba(1, 1, 1, root.pill ? 0.1 : 0)
            strokeWidth: 1
            // While the content's layer or the blurred content is drawn, their mask draws this
            // picture under them.
            drawn: !clipped.layer.enabled && !blurredContent.visible
        }

        // Drops and the context menu answer only inside the outline, beneath the content so
        // that a page's own drop targets and menus come first.
        DropArea {
            objectName: "dropArea"
            anchors.fill: parent
            containmentMask: body
            keys: ["text/uri-list"]
            onEntered: root.dropTargeted = true
            onExited: root.dropTargeted = false
            onDropped: (drop) => {
                root.dropTargeted = false
                root.controller.dropFiles(drop.urls)
                drop.accept()
            }
        }

        MouseArea {
            objectName: "contextArea"
            anchors.fill: parent
            containmentMask: body
            acceptedButtons: Qt.RightButton
            Accessible.role: Accessible.Pane
            Accessible.name: "Notch"
            Accessible.onPressAction: root.showContextMenu(mapToItem(root, width / 2, height / 2))
            onClicked: (mouse) => root.showContextMenu(mapToItem(root, mouse.x, mouse.y))
        }

        // Clipped to the outline by masking with the body's own picture, which has the same
        // bounds: the outline is not drawn a second time into a layer. The layer exists only
        // while there is content to show; the software scene graph has no masks and clips to
        // the rectangle.
        Item {
            id: clipped
            readonly property bool masked: GraphicsInfo.api !== GraphicsInfo.Software
            // An idle band draws nothing.
            readonly property bool bandShows: closedBand.visible && (closedBand.item?.showing ?? false)
            // Content that materialises alone is masked where its blur is drawn, below: the
            // layer's pass, as large as the panel, is not drawn in those frames.
            readonly property bool direct: masked && openContent.blurring && !bandShows
            anchors.fill: body
            layer.enabled: masked && ((openContent.visible && !direct) || bandShows)
            layer.effect: MaskEffect {
                maskSource: body
                maskEdges: body.pictureEdges
                maskCuts: body.pictureCuts
                maskUnder: 1
            }

            Item {
                id: content
                objectName: "content"
                anchors.fill: parent
                anchors.margins: root.strokeRoom
                clip: !clipped.masked

                Materialize {
                    id: openContent
                    objectName: "openContent"
                    anchors.top: parent.top
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: parent.width - (root.state.style === "notch" ? 28 : 0)
                    height: parent.height
                    progress: contentMotion.value
                    fadeOnly: ReduceMotion.active
                    drawnElsewhere: clipped.direct
                    visible: contentMotion.value > 0.01

                    Column {
                        id: openColumn
                        visible: !root.state.searching
                        width: parent.width
                        spacing: 0

                        // The header is made in the background after the start, which does not
                        // wait for it; an open that comes first makes it at once. By its file, so
                        // that its types are compiled off the start as well.
                        Loader {
                            id: header
                            objectName: "headerLoader"
                            width: parent.width
                            height: root.state.bandHeight
                            asynchronous: !root.pageAsked
                            source: "BandView.qml"
                            // Set here rather than through setSource, whose values an open that
                            // finishes the load at once would drop.
                            onLoaded: {
                                item.state = root.state;
                                item.controller = root.controller;
                                item.agents = AgentStore;
                                item.probeKey = probeKey;
                                item.probeSpace = root;
                                item.page = Qt.binding(() => root.headerPage);
                            }
                        }

                        PageHost {
                            visible: !root.state.snapActive
                            // Built at the first hover (the hover delay gives it time before the
                            // panel opens) and kept from then on.
                            pageWanted: root.pageUsed
                            buildInBackground: !root.state.isOpen
                            width: parent.width
                            height: openContent.height - root.state.bandHeight
                            state: root.state
                            controller: root.controller
                        }

                        Loader {
                            active: root.state.snapActive
                            visible: active
                            width: parent.width
                            height: openContent.height - root.state.bandHeight
                            // By its file, so that its types are compiled at the first snap, not at start.
                            Component.onCompleted: setSource(Qt.resolvedUrl("../Features/Windows/SnapPickerView.qml"), {
                                objectName: "snapPicker",
                                state: root.state
                            })
                        }
                    }

                    Loader {
                        id: search
                        anchors.fill: parent
                        active: root.state.searching || opacity > 0.01
                        opacity: root.state.searching ? 1 : 0
                        Behavior on opacity { NumberAnimation { duration: 200 } }
                        // By its file, so that its types are compiled when search first opens, not
                        // at start.
                        sourceComponent: Loader {
                            Component.onCompleted: setSource(Qt.resolvedUrl("../Features/Search/NotchSearchView.qml"), {
                                objectName: "searchView",
                                state: root.state,
                                voice: VoiceAsk,
                                probeKey: probeKey,
                                probeSpace: root
                            })
                        }
                    }
                }

                // Made in the background after the start, which does not wait for it; an
                // activity that comes first makes it at once. By its file, so that its types are
                // compiled off the start as well.
                Loader {
                    id: closedBand
                    objectName: "closedBand"
                    anchors.top: parent.top
                    anchors.left: parent.left
                    anchors.right: parent.right
                    opacity: bandMotion.value
                    visible: opacity > 0.01
                    asynchronous: root.state.closed === "idle"
                    source: "StateClosedBand.qml"
                    // Set here rather than through setSource, whose values an activity that
                    // finishes the load at once would drop.
                    onLoaded: {
                        item.notch = root.state;
                        item.controller = root.controller;
                        item.probeKey = probeKey;
                        item.probeSpace = root;
                    }
                }
            }
        }

        // The open content's blur, while it materialises alone, kept inside the outline.
        MaskedMaterialize {
            id: blurredContent
            anchors.fill: body
            content: openContent
            maskSource: body
            maskEdges: body.pictureEdges
            maskCuts: body.pictureCuts
            maskUnder: 1
        }

        NotchShapeItem {
            id: dropRing
            objectName: "dropRing"
            anchors.fill: body
            margin: root.strokeRoom
            enabled: false
            opacity: 0.9 * Math.max(0, Math.min(1, ringMotion.value))
            visible: opacity > 0.001
            topRadius: topRadiusMotion.value
            bottomRadius: bottomRadiusMotion.value
            color: "transparent"
            strokeColor: desktop.highlight
            strokeWidth: 2
        }
    }

    // The context menu, made the first time it is asked for.
    function showContextMenu(at) {
        contextMenu.active = true;
        contextMenu.item.popup(at.x, at.y);
    }

    // By its file, so that QtQuick.Shapes loads only when the outline is turned on.
    Loader {
        id: cutoutOutline
        objectName: "cutoutOutline"
        active: Prefs.showNotchArea && root.state.style === "notch"
        source: "CutoutOutline.qml"
        Binding {
            target: cutoutOutline.item
            property: "cutout"
            value: Qt.rect((800 - root.state.baseSize.width) * 0.5, 0, root.state.baseSize.width,
                           root.state.baseSize.height)
        }
        Binding { target: cutoutOutline.item; property: "radius"; value: root.controller.cutoutCornerRadius }
        Binding { target: cutoutOutline.item; property: "probes"; value: probeKey.probes }
    }

    // By its file, so that the menu's types are compiled when it is first asked for, not at start.
    Loader {
        id: contextMenu
        objectName: "contextMenuLoader"
        active: false
        anchors.fill: parent
        Component.onCompleted: setSource(Qt.resolvedUrl("../Design/SurfaceMenu.qml"), {
            titles: ["Settings…", "Playground…"]
        })
    }

    Connections {
        target: contextMenu.item
        function onChosen(index) {
            root.controller.showSettings(index === 0 ? "general" : "playground");
        }
        function onOpenChanged() {
            root.controller.contextMenuShown(contextMenu.item.open, contextMenu.item.area);
        }
    }

    Connections {
        target: root.controller
        function onDismissContextMenu() {
            if (contextMenu.item)
                contextMenu.item.close();
        }
    }
}
