import QtQuick
import Quillmere.Design

// What an agent asks to do: its project, how many other prompts wait, the headline and the
// request itself, selectable so it can be copied. A request longer than the card scrolls; a
// bar, a fade and a button to its end show that more follows, since its end is what runs.
Column {
    id: root

    // The shown prompt as AgentsPageModel.approval gives it.
    property var item: ({})

    spacing: 8

    Row {
        width: root.width
        spacing: 6

        Text {
            objectName: "approvalProject"
            // The waiting count stays whole; a long project name gives way.
            width: Math.min(implicitWidth, root.width - (more.visible ? more.implicitWidth + parent.spacing : 0))
            text: root.item.project ?? ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: ButtonStyles.text.font
            font.pixelSize: 12
            font.weight: Font.Medium
            font.letterSpacing: -0.36
            color: DS.N.label
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Text {
            id: more
            objectName: "approvalMore"
            visible: text !== ""
            text: root.item.moreText ?? ""
            textFormat: Text.PlainText
            font.family: ButtonStyles.text.font
            font.pixelSize: 12
            font.weight: Font.Medium
            color: DS.N.label
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Text {
        objectName: "approvalHeadline"
        width: root.width
        text: root.item.headline ?? ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: ButtonStyles.text.font
        font.pixelSize: 24
        font.weight: Font.DemiBold
        color: DS.Accent.attention
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    Item {
        width: root.width
        height: Math.max(0, root.height - y)

        Flickable {
            id: scroller
            objectName: "approvalScroller"
            readonly property bool overflows: contentHeight > height + 0.5
            readonly property bool atEnd: contentY >= contentHeight - height - 0.5
            anchors.fill: parent
            clip: true
            contentWidth: width
            contentHeight: request.implicitHeight
            boundsBehavior: Flickable.StopAtBounds

            TextEdit {
                id: request
                objectName: "approvalRequest"
                width: parent.width - (scroller.overflows ? 8 : 0)
                text: root.item.request ?? ""
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                font.family: "monospace"
                font.pixelSize: 13
                color: Qt.rgba(1, 1, 1, 0.9)
                selectionColor: DS.N.highlight
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        // Where the view stands in the whole request.
        Rectangle {
            objectName: "approvalScrollBar"
            visible: scroller.overflows
            anchors.right: parent.right
            y: scroller.visibleArea.yPosition * parent.height
            width: 3
            height: Math.max(12, scroller.visibleArea.heightRatio * parent.height)
            radius: 1.5
            color: DS.N.track
        }

        // The text runs on below the card's edge.
        Rectangle {
            objectName: "approvalFade"
            visible: scroller.overflows && !scroller.atEnd
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.bottom: parent.bottom
            height: 24
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: Qt.rgba(0.08, 0.08, 0.08, 1) }
            }
        }

        GlyphCircleStyle {
            objectName: "approvalToEnd"
            visible: scroller.overflows && !scroller.atEnd
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.bottom: parent.bottom
            symbol: "arrow.down.to.line"
            size: 22
            glyph: 12
            fill: DS.N.chip
            tint: "white"
            toolTip: "Show the end"
            accessibleName: "Show the end of the request"
            onClicked: scroller.contentY = scroller.contentHeight - scroller.height
        }
    }
}
