import QtQuick
import Quillmere.Design
import Quillmere.Features.Agents
import Quillmere.Notch

// One picture of the notch: its outline filled black at the state's size, and the open
// panel's header and page, or the closed band, clipped to the outline. The stores are those
// of the engine that makes it.
Item {
    id: root

    required property NotchState notch
    readonly property bool open: notch.isOpen
    readonly property bool notchStyle: notch.style === "notch"
    readonly property bool idle: notch.closed === "idle"
    readonly property real idleRadius: Math.round(notch.baseSize.height * 0.26)
    readonly property real topRadius: open ? 14 : 6
    readonly property real clipRadius: open ? 32 : notch.hudPanel ? 20 : idle ? idleRadius : 12

    width: open ? notch.openSize.width : notch.closedSize.width
    height: open ? notch.openSize.height : notch.closedSize.height

    NotchShapeItem {
        anchors.fill: parent
        color: "black"
        topRadius: root.topRadius
        bottomRadius: root.open ? 32 : root.notch.closed === "event" ? 20 : root.clipRadius
    }

    NotchShapeItem {
        id: clipShape
        anchors.fill: parent
        color: "black"
        topRadius: root.topRadius
        bottomRadius: root.clipRadius
    }

    Item {
        anchors.fill: parent
        layer.enabled: true
        layer.effect: MaskEffect {
            maskSource: ShaderEffectSource { sourceItem: clipShape; hideSource: true }
        }

        Loader {
            objectName: "shotContent"
            anchors.fill: parent
            sourceComponent: root.open ? openPanel : closedBand
        }
    }

    Component {
        id: openPanel
        Item {
            Column {
                x: root.notchStyle ? 14 : 0
                width: parent.width - 2 * x
                spacing: 0

                BandView {
                    width: parent.width
                    state: root.notch
                    page: root.notch.page
                    agents: AgentStore
                }
                PageHost {
                    width: parent.width
                    height: root.height - root.notch.bandHeight
                    state: root.notch
                }
            }
        }
    }

    Component {
        id: closedBand
        Item {
            StateClosedBand {
                anchors.left: parent.left
                anchors.right: parent.right
                notch: root.notch
            }
        }
    }
}
