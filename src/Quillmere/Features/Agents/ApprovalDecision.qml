import QtQuick
import Quillmere.Design
import Quillmere.Features.Agents

// The two answers to the shown prompt, centred in the card.
Item {
    id: root

    property AgentsPageModel page: null

    Row {
        anchors.centerIn: parent
        spacing: 32

        Repeater {
            model: [
                { name: "deny", symbol: "xmark", fill: DS.N.destructiveFill, tint: DS.N.destructive, caption: "Deny", allow: false },
                { name: "allow", symbol: "checkmark", fill: DS.N.join, tint: "white", caption: "Allow", allow: true }
            ]

            Column {
                required property var modelData
                spacing: 8

                GlyphCircleStyle {
                    objectName: modelData.name
                    anchors.horizontalCenter: parent.horizontalCenter
                    symbol: modelData.symbol
                    size: 56
                    glyph: 20
                    fill: modelData.fill
                    tint: modelData.tint
                    accessibleName: modelData.caption
                    enabled: root.page ? root.page.canDecide : false
                    onClicked: root.page.decide(modelData.allow)
                }

                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: modelData.caption
                    textFormat: Text.PlainText
                    font.family: ButtonStyles.text.font
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    color: DS.N.muted
                    Accessible.ignored: true
                }
            }
        }
    }
}
