import QtQuick
import Quillmere.Design
import Quillmere.Features.Agents

// The closed band's agent status line: the pending prompt's question, or what the glance
// session did last (its project once it has finished). Ends at the trailing edge of the
// width it is given and loses its end when too long.
Item {
    id: root

    property AgentStore agents
    readonly property AgentGlanceModel glance: AgentGlanceModel { store: root.agents }
    readonly property string text: glance.statusText
    readonly property bool transitioning: swap.transitioning

    implicitWidth: swap.implicitWidth
    implicitHeight: swap.implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    BlurReplace {
        id: swap
        anchors.fill: parent
        value: ({ key: root.glance.phase, text: root.glance.statusText, color: root.glance.statusColor })
        // Measured apart: asking an eliding text for its own implicit width lays it out again
        // and re-enters the bindings that read it.
        delegate: Item {
            implicitWidth: Math.ceil(metrics.advanceWidth)
            implicitHeight: line.implicitHeight
            TextMetrics { id: metrics; font: line.font; text: line.text }
            Text {
                id: line
                anchors.fill: parent
                text: parent.parent ? parent.parent.held.text : ""
                color: parent.parent ? parent.parent.held.color : "transparent"
                textFormat: Text.PlainText
                font: Qt.font({ family: "Inter", pixelSize: 14, letterSpacing: -0.42 })
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
