import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Design
import Quillmere.Settings

// A note to the maker, sent by the user's own mail application; nothing goes to a server.
ColumnLayout {
    id: tab
    objectName: "feedbackTab"
    spacing: 18

    LocalBox { id: kind; value: "Idea" }
    LocalBox { id: includeDiagnostics; value: true }
    LocalBox { id: sent; value: false }
    LocalBox { id: failed; value: false }
    // Read each time the tab comes into view, not on each send.
    LocalBox { id: diagnostics; value: "" }
    Component.onCompleted: diagnostics.value = FeedbackActions.diagnostics()

    readonly property bool canSend: editor.text.trim().length > 0

    function send() {
        if (!tab.canSend)
            return
        const ok = FeedbackActions.send(kind.value, editor.text, includeDiagnostics.value ? diagnostics.value : null)
        sent.value = ok
        failed.value = !ok
    }

    ColumnLayout {
        spacing: 4
        Text {
            text: "Send feedback"
            textFormat: Text.PlainText
            font.pixelSize: 22
            font.weight: Font.DemiBold
            color: SettingsStyle.primary
        }
        Text {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: "Bugs, ideas, or just what you like. It goes straight to the person who makes Quillmere."
            font.pixelSize: SettingsStyle.body
            color: SettingsStyle.secondary
        }
    }

    RowLayout {
        objectName: "kindPicker"
        spacing: 0
        Accessible.role: Accessible.PageTabList
        Accessible.name: "Kind"
        Repeater {
            model: FeedbackActions.kinds
            delegate: Button {
                id: segment
                required property string modelData
                objectName: "kind-" + modelData
                checkable: true
                checked: kind.value === modelData
                text: modelData
                icon.name: ""
                contentItem: RowLayout {
                    spacing: 6
                    Glyph {
                        symbol: FeedbackActions.symbol(segment.modelData)
                        color: segment.checked ? "white" : SettingsStyle.primary
                        font.pixelSize: 14
                    }
                    Text {
                        text: segment.modelData
                        textFormat: Text.PlainText
                        color: segment.checked ? "white" : SettingsStyle.primary
                        font.pixelSize: SettingsStyle.body
                    }
                }
                background: Rectangle {
                    implicitWidth: 96
                    implicitHeight: 26
                    radius: 6
                    color: segment.checked ? SettingsStyle.selection : SettingsStyle.panel
                }
                onClicked: {
                    if (kind.value !== modelData) {
                        kind.value = modelData
                        sent.value = false
                        failed.value = false
                    }
                    checked = Qt.binding(function () { return kind.value === segment.modelData })
                }
            }
        }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.minimumHeight: 140
        implicitHeight: Math.max(140, editor.implicitHeight)
        radius: 10
        color: SettingsStyle.panel

        TextArea {
            id: editor
            objectName: "message"
            anchors.fill: parent
            padding: 8
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            font.pixelSize: SettingsStyle.body
            color: SettingsStyle.primary
            background: null
            Accessible.name: "Message"
        }
        Text {
            objectName: "placeholder"
            visible: editor.text.length === 0
            x: 13
            y: 8
            width: parent.width - 26
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: FeedbackActions.placeholder(kind.value)
            font.pixelSize: SettingsStyle.body
            color: SettingsStyle.tertiary
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8
        PrefSwitch {
            objectName: "includeDiagnostics"
            text: "Include diagnostics"
            value: includeDiagnostics.value
            onEdited: on => includeDiagnostics.value = on
        }
        ColumnLayout {
            objectName: "diagnosticsDetails"
            Layout.fillWidth: true
            visible: includeDiagnostics.value
            spacing: 4
            LocalBox { id: expanded; value: false }
            SettingsButton {
                objectName: "whatsIncluded"
                flat: true
                text: (expanded.value ? "▾ " : "▸ ") + "What's included"
                font.pixelSize: SettingsStyle.callout
                Accessible.name: "What's included"
                onClicked: expanded.value = !expanded.value
            }
            TextEdit {
                objectName: "diagnostics"
                Layout.fillWidth: true
                Layout.topMargin: 4
                visible: expanded.value
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                text: diagnostics.value
                font.family: SettingsStyle.mono
                font.pixelSize: SettingsStyle.caption
                color: SettingsStyle.primary
            }
            Caption {
                text: "Version, Linux, computer model and a summary of the most recent crash. No files, logs or "
                      + "personal data."
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        SettingsButton {
            objectName: "send"
            text: "Send"
            highlighted: true
            enabled: tab.canSend
            onClicked: tab.send()
        }
        SettingsButton {
            objectName: "copyAddress"
            text: "Copy email address"
            onClicked: FeedbackActions.copyAddress()
        }
        Item { Layout.fillWidth: true }
        Text {
            objectName: "feedbackPage"
            text: "Feedback page"
            textFormat: Text.PlainText
            font.pixelSize: SettingsStyle.body
            font.underline: true
            color: SettingsStyle.selection
            Accessible.role: Accessible.Link
            Accessible.name: text
            Accessible.onPressAction: Qt.openUrlExternally(FeedbackActions.page)
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: Qt.openUrlExternally(FeedbackActions.page)
            }
        }
    }

    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        onActivated: tab.send()
    }

    RowLayout {
        objectName: "result"
        visible: sent.value || failed.value
        spacing: 6
        Glyph {
            symbol: sent.value ? "checkmark.circle" : "exclamationmark.triangle"
            color: SettingsStyle.secondary
        }
        Text {
            objectName: "resultText"
            text: sent.value ? "Your email app opened with the note ready. Hit send there and it's on its way."
                             : "No email app is set up. Copy the address above, or use the feedback page."
            textFormat: Text.PlainText
            font.pixelSize: SettingsStyle.body
            color: SettingsStyle.secondary
        }
    }
}
