import QtQuick
import Quillmere.Design
import Quillmere.Features.Agents

// The icon of a coding agent with its host's badge: the agent's application icon, else the
// host's, else a placeholder tile.
Item {
    id: root

    property string agent
    property string host
    property real size: 20

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    AgentIconLook {
        id: look
        agentSource: AppIconSources.agent(root.agent)
        hostSource: AppIconSources.host(root.host)
        size: root.size
    }

    Image {
        objectName: "agentIconImage"
        anchors.fill: parent
        visible: look.mainSource !== ""
        source: look.mainSource
        sourceSize: Qt.size(root.size * 2, root.size * 2)
        smooth: true
        mipmap: true
    }

    Rectangle {
        objectName: "agentIconPlaceholder"
        anchors.fill: parent
        visible: look.mainSource === ""
        radius: 0.24 * root.size
        color: DS.N.chip

        Glyph {
            anchors.centerIn: parent
            symbol: "sparkles"
            font.pixelSize: 0.5 * root.size
            color: "white"
        }
    }

    Image {
        objectName: "agentIconBadge"
        visible: look.badgeSource !== ""
        width: 0.5 * root.size
        height: width
        x: root.size - width + 4
        y: root.size - height + 4
        source: look.badgeSource
        sourceSize: Qt.size(width * 2, height * 2)
        smooth: true
        mipmap: true
    }

    Accessible.role: Accessible.Graphic
    Accessible.name: agent
}
