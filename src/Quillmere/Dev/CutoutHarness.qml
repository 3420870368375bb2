import QtQuick
import Quillmere.Design
import Quillmere.Features.Agents
import Quillmere.Notch

// One case of the notch-area check: the notch at its size in the middle of an 800-pt grey
// strip, the cut-out shaded and outlined over it, and the frames that the notch's views
// report under their probe names (in this strip's coordinates).
Item {
    id: root

    required property NotchState notch
    // "band" (the open header), "search", "closed" (the closed band) or "agent".
    required property string content
    property rect cutout
    property size base
    readonly property NotchProbeKey probeKey: NotchProbeKey { collecting: true }

    readonly property bool open: notch.isOpen
    readonly property bool notchStyle: notch.style === "notch"
    readonly property real notchWidth: open ? notch.openSize.width : notch.closedSize.width
    readonly property real headerHeight: Math.max(40, notchStyle ? base.height : 0)
    readonly property real cutoutRadius: Math.round(base.height * 0.26)

    width: 800
    height: open ? 60 : 110

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0.55, 0.55, 0.55, 1)
    }

    Item {
        x: (root.width - width) / 2
        width: root.notchWidth
        height: root.open ? (root.notchStyle ? root.headerHeight + 12 : 52) : root.notch.closedSize.height

        NotchShapeItem {
            anchors.fill: parent
            color: "black"
            topRadius: root.open ? 14 : 6
            bottomRadius: root.open ? 32
                        : root.notch.hudPanel ? 20
                        : root.notch.closed !== "idle" ? 12 : root.cutoutRadius
        }

        Loader {
            objectName: "caseContent"
            x: root.open && root.notchStyle ? 14 : 0
            width: parent.width - 2 * x
            height: root.open ? root.headerHeight : root.notch.closedSize.height
            sourceComponent: root.content === "band" ? band
                           : root.content === "search" ? search
                           : root.content === "agent" ? widestAgent
                           : closedBand
        }
    }

    Rectangle {
        x: root.cutout.x
        width: root.cutout.width
        height: root.cutout.height
        color: "red"
        opacity: 0.35
    }

    CutoutOutline {
        cutout: root.cutout
        radius: root.cutoutRadius
        probes: root.probeKey.probes
    }

    Component {
        id: band
        BandView {
            state: root.notch
            page: root.notch.page
            agents: AgentStore
            probeKey: root.probeKey
            probeSpace: root
        }
    }

    Component {
        id: closedBand
        StateClosedBand {
            notch: root.notch
            probeKey: root.probeKey
            probeSpace: root
        }
    }

    // The search band of the open notch, with the two tags of the search view's own band.
    Component {
        id: search
        Item {
            readonly property real side: root.notchStyle
                ? Math.max(0, (root.notch.openSize.width - 28 - root.base.width) / 2 - 20)
                : Math.max(0, (root.notch.openSize.width - 16) / 2 - 20)
            CutoutRow {
                id: searchRow
                x: (parent.width - width) / 2
                width: implicitWidth
                height: parent.height
                side: parent.side
                gap: root.notchStyle ? root.base.width : 16
                leading: Item {
                    implicitWidth: title.implicitWidth
                    implicitHeight: title.implicitHeight
                    Row {
                        id: title
                        spacing: 4
                        Glyph {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 14
                            height: 14
                            symbol: "magnifyingglass"
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            color: DS.N.label
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Search"
                            font.pixelSize: 12
                            font.weight: Font.Medium
                            font.letterSpacing: -0.36
                            color: DS.N.label
                            maximumLineCount: 1
                        }
                    }
                }
                trailing: Text {
                    text: "esc to close"
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    font.letterSpacing: -0.36
                    color: DS.N.label
                    maximumLineCount: 1
                }
            }
            NotchProbe {
                parent: searchRow.leadingItem
                anchors.fill: parent
                name: "search-title"
                key: root.probeKey
                space: root
            }
            NotchProbe {
                parent: searchRow.trailingItem
                anchors.fill: parent
                name: "search-hint"
                key: root.probeKey
                space: root
            }
        }
    }

    // The closed band of an agent waiting for the user, with that band's longest texts.
    Component {
        id: widestAgent
        Item {
            CutoutRow {
                id: agentRow
                x: (parent.width - width) / 2
                y: 6
                width: implicitWidth
                height: root.base.height - 12
                side: Math.max(0, root.notch.earWidth - 6)
                gap: root.base.width
                leading: Item {
                    implicitWidth: glance.implicitWidth
                    implicitHeight: glance.implicitHeight
                    Row {
                        id: glance
                        spacing: 12
                        GlowPixels {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 26
                            height: 24
                            color: DS.Accent.attention
                            animated: false
                            mode: "pulse"
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Needs input"
                            font.pixelSize: 14
                            font.weight: Font.Medium
                            font.letterSpacing: -0.42
                            color: DS.Accent.attention
                            maximumLineCount: 1
                        }
                    }
                }
                trailing: Item {
                    width: agentRow.side
                    implicitHeight: ask.implicitHeight
                    Text {
                        id: ask
                        anchors.right: parent.right
                        text: "Allow Bash?"
                        font.pixelSize: 14
                        font.letterSpacing: -0.42
                        color: DS.Accent.attention
                        maximumLineCount: 1
                    }
                }
            }
            NotchProbe {
                parent: agentRow.leadingItem
                anchors.fill: parent
                name: "closed-leading"
                key: root.probeKey
                space: root
            }
            NotchProbe {
                parent: agentRow.trailingItem
                anchors.fill: parent
                name: "closed-trailing"
                key: root.probeKey
                space: root
            }
        }
    }
}
