import QtQuick
import Quillmere.Base
import Quillmere.Design
import Quillmere.Notch

// The open panel's header: the page's symbol and title left of the cut-out, the page dots
// right of it.
Item {
    id: root

    property NotchState state
    property NotchController controller
    property string page
    property QtObject agents
    property NotchProbeKey probeKey
    property Item probeSpace

    height: state ? state.bandHeight : 40

    // Identified by the page: a new page blurs the old title away as the new one materialises.
    BlurReplace {
        id: title
        objectName: "bandTitle"
        x: 20
        anchors.verticalCenter: parent.verticalCenter
        width: root.state ? root.state.bandSideWidth : 0
        height: implicitHeight
        clip: true
        preset: SpringAnimator.Page
        // Hidden with the content (say a page changed by an event that opens the panel), the
        // new title is simply there when the content materialises.
        animated: root.state ? root.state.contentVisible : true
        value: ({ key: root.page, page: root.page })
        delegate: Row {
            readonly property string page: parent ? parent.held.page : ""
            spacing: 4

            Glyph {
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                symbol: PageLabels.symbol(parent.page)
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: DS.N.label
            }
            Text {
                objectName: "titleText"
                anchors.verticalCenter: parent.verticalCenter
                text: PageLabels.title(parent.page)
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: Font.Medium
                font.letterSpacing: -0.36
                color: DS.N.label
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
    }

    Item {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        width: root.state ? root.state.bandSideWidth : 0
        height: dots.implicitHeight

        PageDots {
            id: dots
            objectName: "bandDots"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            pages: Prefs.pages
            current: root.page
            attention: root.agents && root.agents.attentionCount > 0 ? ["agents"] : []
            onSelect: (page) => { if (root.controller) root.controller.setPage(page) }
        }
    }

    NotchProbe {
        x: title.x
        y: title.y
        width: Math.min(title.implicitWidth, title.width)
        height: title.height
        name: "band-title"
        key: root.probeKey
        space: root.probeSpace
    }
    NotchProbe {
        x: trailing.x + dots.x
        y: trailing.y + dots.y
        width: dots.width
        height: dots.height
        name: "band-dots"
        key: root.probeKey
        space: root.probeSpace
    }
}
