import QtQuick
import QtQuick.Controls
import Quillmere

// The whole content of one notch panel: the outline filled black at the size and radii the
// state asks for, the closed band or the open panel inside it, and the surface's own
// behaviour (entrance, hit area, file drop, context menu).
Item {
    id: root

    required property NotchState state
    required property NotchController controller
    property QtObject services
    property bool dropTargeted: false

    readonly property size surfaceSize: state.isOpen ? state.openSize : state.closedSize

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

    Item {
        id: surface
        objectName: "surface"
        x: (root.width - width) / 2
        y: root.state.topMargin
        width: widthMotion.value
        height: heightMotion.value
        opacity: appearMotion.value
        transform: Scale {
            origin.x: surface.width / 2
            origin.y: 0
            xScale: 0.2 + 0.8 * appearMotion.value
            yScale: 0.4 + 0.6 * appearMotion.value
        }

        NotchShapeItem {
            id: body
            objectName: "body"
            anchors.fill: parent
            topRadius: topRadiusMotion.value
            bottomRadius: bottomRadiusMotion.value
            color: "black"
        }

        Item {
            id: content
            anchors.fill: parent
            clip: true

            Materialize {
                id: openContent
                objectName: "openContent"
                anchors.top: parent.top
                anchors.horizontalCenter: parent.horizontalCenter
                width: parent.width - (root.state.style === "notch" ? 28 : 0)
                height: parent.height
                progress: contentMotion.value
                fadeOnly: ReduceMotion.active
                visible: contentMotion.value > 0.01

                Column {
                    visible: !root.state.searching
                    width: parent.width
                    spacing: 0

                    BandView {
                        width: parent.width
                        state: root.state
                        controller: root.controller
                        page: root.state.snapActive ? "windows" : root.state.page
                        agents: root.services ? root.services.agents : null
                        probeKey: probeKey
                        probeSpace: root
                    }

                    PageHost {
                        width: parent.width
                        height: openContent.height - root.state.bandHeight
                        state: root.state
                        services: root.services
                    }
                }
            }

            // The closed activity band goes here.
            Item {
                id: closedBand
                objectName: "closedBand"
                anchors.fill: parent
                opacity: bandMotion.value
                visible: opacity > 0.01
            }
        }

        NotchShapeItem {
            anchors.fill: parent
            visible: root.dropTargeted && root.state.contentVisible && !root.state.snapActive
            topRadius: topRadiusMotion.value
            bottomRadius: bottomRadiusMotion.value
            color: "transparent"
        }

        DropArea {
            anchors.fill: parent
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
            anchors.fill: parent
            acceptedButtons: Qt.RightButton
            Accessible.role: Accessible.Pane
            Accessible.name: "Notch"
            Accessible.onPressAction: contextMenu.popup()
            onClicked: contextMenu.popup()
        }

        Menu {
            id: contextMenu
            MenuItem {
                text: "Settings…"
                Accessible.role: Accessible.MenuItem
                Accessible.name: text
                Accessible.onPressAction: triggered()
                onTriggered: root.controller.showSettings("general")
            }
            MenuItem {
                text: "Playground…"
                Accessible.role: Accessible.MenuItem
                Accessible.name: text
                Accessible.onPressAction: triggered()
                onTriggered: root.controller.showSettings("playground")
            }
        }
    }

    Loader {
        active: Prefs.showNotchArea && root.state.style === "notch"
        sourceComponent: CutoutOutline {
            cutout: Qt.rect((800 - root.state.baseSize.width) * 0.5, 0, root.state.baseSize.width,
                            root.state.baseSize.height)
            radius: root.controller.cutoutCornerRadius
            probes: probeKey.probes
        }
    }
}
