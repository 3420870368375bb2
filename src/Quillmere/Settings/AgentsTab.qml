import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Base
import Quillmere.Design
import Quillmere.Settings

// Connects coding agents: the agent's hooks, the approval switch and the adapter example.
ColumnLayout {
    id: tab
    objectName: "agentsTab"
    spacing: 18

    LocalBox { id: installed; value: SettingsActions.hooksInstalled() }
    LocalBox { id: message; value: "" }
    LocalBox { id: confirm; value: false }

    // Runs an operation on the settings file, then shows its outcome and what the file holds.
    function run(operation) {
        message.value = SettingsActions.runHooks(operation)
        installed.value = SettingsActions.hooksInstalled()
    }

    Section {
        title: "Claude Code"
        Text {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            font.pixelSize: SettingsStyle.callout
            color: SettingsStyle.secondary
            text: "Quillmere adds hooks to ~/.claude/settings.json (a timestamped backup is saved next to it). "
                  + "Claude Code then reports progress here and sends permission prompts to the notch. If the "
                  + "notch isn't running, Claude falls back to its normal terminal prompt."
        }
        RowLayout {
            Layout.fillWidth: true
            Glyph {
                objectName: "hooksSymbol"
                symbol: installed.value ? "checkmark.circle.fill" : "circle"
                color: installed.value ? SettingsStyle.green : SettingsStyle.secondary
            }
            Label {
                objectName: "hooksStatus"
                text: installed.value ? "Hooks installed" : "Hooks not installed"
                font.pixelSize: SettingsStyle.body
                Layout.fillWidth: true
            }
            SettingsButton {
                objectName: "removeHooks"
                visible: installed.value
                text: "Remove hooks"
                onClicked: tab.run("remove")
            }
            SettingsButton {
                objectName: "reinstallHooks"
                visible: installed.value
                text: "Reinstall"
                onClicked: tab.run("install")
            }
            SettingsButton {
                objectName: "installHooks"
                visible: !installed.value
                text: "Install hooks…"
                highlighted: true
                onClicked: confirm.value = true
            }
        }
        // The confirmation of the first install, shown in the section it belongs to so that it
        // stays in the window's accessibility tree.
        Rectangle {
            id: dialog
            objectName: "installDialog"
            Layout.fillWidth: true
            visible: confirm.value
            implicitHeight: dialogContent.implicitHeight + 24
            radius: 8
            color: "white"
            border.color: SettingsStyle.tertiary
            Accessible.role: Accessible.Dialog
            Accessible.name: dialogTitle.text

            ColumnLayout {
                id: dialogContent
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
                spacing: 8
                Label {
                    id: dialogTitle
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: "Add Quillmere hooks to ~/.claude/settings.json?"
                    font.pixelSize: SettingsStyle.body
                    font.weight: Font.Bold
                }
                Label {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: "Existing hooks are kept and a backup is written first. New Claude Code sessions pick this up."
                    font.pixelSize: SettingsStyle.callout
                }
                RowLayout {
                    Layout.alignment: Qt.AlignRight
                    SettingsButton {
                        objectName: "cancelInstall"
                        text: "Cancel"
                        onClicked: confirm.value = false
                    }
                    SettingsButton {
                        objectName: "confirmInstall"
                        text: "Install"
                        highlighted: true
                        onClicked: {
                            confirm.value = false
                            tab.run("install")
                        }
                    }
                }
            }
        }
        Caption {
            objectName: "hooksMessage"
            visible: message.value !== ""
            text: message.value
        }
    }

    Section {
        title: "Behaviour"
        PrefSwitch {
            objectName: "agentAutoOpen"
            text: "Open the notch automatically when an agent needs approval"
            value: Prefs.agentAutoOpen
            onEdited: on => Prefs.agentAutoOpen = on
        }
        Caption {
            objectName: "serverCaption"
            font.family: SettingsStyle.mono
            text: SettingsText.serverCaption(Prefs.agentPort)
        }
    }

    Section {
        title: "Other agents"
        Text {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            font.pixelSize: SettingsStyle.callout
            color: SettingsStyle.primary
            text: "ChatGPT, Perplexity, Codex, Gemini, Cursor, Copilot and custom agents can report here through "
                  + "the local adapter API. The app cannot observe another agent automatically unless that agent "
                  + "or a small script sends events."
        }
        TextEdit {
            objectName: "exampleCommand"
            Layout.fillWidth: true
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAnywhere
            textFormat: TextEdit.PlainText
            font.family: SettingsStyle.mono
            font.pixelSize: SettingsStyle.caption
            color: SettingsStyle.primary
            text: SettingsText.exampleCommand(Prefs.agentPort)
            Accessible.role: Accessible.EditableText
            Accessible.name: "Example command"
        }
        Caption {
            text: "Use hook_event_name values such as SessionStart, UserPromptSubmit, PreToolUse, PostToolUse, "
                  + "Notification, Stop, and SessionEnd. Include session_id to keep each agent’s activity together."
        }
    }
}
