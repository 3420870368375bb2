import QtQuick
import Quillmere.Design
import Quillmere.Features.Agents

// The closed band's agent glance: the agent glyph and the phase word of the glance phase.
Row {
    id: root

    property AgentStore agents
    readonly property AgentGlanceModel glance: AgentGlanceModel { store: root.agents }
    readonly property bool transitioning: swap.transitioning

    spacing: 12
    Accessible.role: Accessible.StaticText
    Accessible.name: glance.phaseWord

    Item {
        width: 26
        height: 24
        anchors.verticalCenter: parent.verticalCenter

        GlowPixels {
            anchors.centerIn: parent
            color: root.glance.glyphColor
            animated: root.glance.glyphAnimated
            mode: root.glance.glyphMode
        }
    }

    BlurReplace {
        id: swap
        anchors.verticalCenter: parent.verticalCenter
        value: ({ key: root.glance.phase, word: root.glance.phaseWord, shimmering: root.glance.shimmering })
        delegate: ShimmerText {
            text: parent ? parent.held.word : ""
            active: parent ? parent.held.shimmering : false
            font: Qt.font({ family: "Inter", pixelSize: 14, weight: Font.Medium, letterSpacing: -0.42 })
        }
    }
}
