import QtQuick
import QtQuick.Layouts
import Quillmere.Platform
import Quillmere.Design
import Quillmere.Features.Search

// Quick search inside the open notch: a band beside the camera cut-out, the search field
// with its voice button, a line for a voice problem, and below them the suggestions or the
// answer card. Everything comes from the search model, the voice model and the host notch.
Item {
    id: root

    property QtObject state
    property QuickSearch model: QuickSearch
    /// The voice-question model; its listening, level and problem are read when present.
    /// Without one (a view made without voice questions) the voice button is hidden.
    property QtObject voice: null
    property bool focused: field.activeFocus
    property NotchProbeKey probeKey: null
    property Item probeSpace: null

    readonly property bool listening: voice !== null && voice.listening === true
    readonly property real voiceLevel: voice !== null && voice.level !== undefined ? voice.level : 0
    readonly property string voiceProblem: voice !== null && voice.problem ? voice.problem : ""
    readonly property bool hasAnyKey: model !== null && (model.hasGeminiKey || model.hasTavilyKey)
    readonly property string answerState: model ? model.answerState : "idle"
    readonly property var band: SearchTexts.band(state ? state.style === "pill" : false,
                                                 state ? state.openSize.width : 0,
                                                 state ? state.baseSize.width : 0,
                                                 state ? state.baseSize.height : 0)
    readonly property string below: SearchTexts.below(answerState, model !== null && model.suggestions.length > 0)

    Component.onCompleted: Qt.callLater(() => field.forceActiveFocus())

    // The content springs: the card and the suggestions come and go, and so does the glow.
    SpringAnimator { id: cardMotion; objectName: "cardMotion"; target: root.below === "answerCard" ? 1 : 0 }
    SpringAnimator { id: suggestionsMotion; target: root.below === "suggestions" ? 1 : 0 }
    SpringAnimator { id: glowMotion; target: root.listening ? 1 : 0 }

    Item {
        anchors.fill: parent

        CutoutRow {
            id: bandRow
            objectName: "searchBand"
            x: (parent.width - width) / 2
            width: implicitWidth
            height: root.band.height
            side: root.band.side
            gap: root.band.gap
            leadingName: "searchTitle"
            trailingName: "searchHint"
            leading: Row {
                spacing: 4
                Glyph {
                    width: 14
                    height: 14
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    symbol: "magnifyingglass"
                    font.pixelSize: 11
                    color: DS.N.label
                }
                Text {
                    text: "Search"
                    textFormat: Text.PlainText
                    font.family: "Inter"
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    font.letterSpacing: -0.36
                    maximumLineCount: 1
                    color: DS.N.label
                }
            }
            trailing: Text {
                text: "esc to close"
                textFormat: Text.PlainText
                font.family: "Inter"
                font.pixelSize: 12
                font.weight: Font.Medium
                font.letterSpacing: -0.36
                maximumLineCount: 1
                color: DS.N.label
            }
        }

        ColumnLayout {
            id: content
            x: 20
            width: parent.width - 40
            height: parent.height - bandRow.height - 28
            y: bandRow.height + 8
            spacing: 8

            Rectangle {
                id: fieldBox
                objectName: "searchField"
                Layout.fillWidth: true
                Layout.preferredHeight: 44
                radius: 20
                color: DS.N.card

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 14
                    anchors.rightMargin: 8
                    spacing: 10

                    Glyph {
                        objectName: "fieldSymbol"
                        readonly property string name: SearchTexts.fieldSymbol(root.hasAnyKey)
                        symbol: name
                        font.pixelSize: 16
                        color: DS.N.muted
                    }

                    TextInput {
                        id: field
                        objectName: "queryField"
                        Layout.fillWidth: true
                        clip: true
                        font.family: "Inter"
                        font.pixelSize: 18
                        font.letterSpacing: -0.4
                        color: "white"
                        selectByMouse: true
                        text: root.model ? root.model.query : ""
                        onTextEdited: if (root.model) root.model.query = text
                        Accessible.role: Accessible.EditableText
                        Accessible.name: placeholderText.text

                        Keys.onPressed: (event) => {
                            const action = SearchTexts.keyAction(event.key, (event.modifiers & Qt.ControlModifier) !== 0)
                            if (!root.model || action === "ignore")
                                return
                            event.accepted = true
                            if (action === "submit") root.model.submit()
                            else if (action === "moveDown") root.model.move(1)
                            else if (action === "moveUp") root.model.move(-1)
                            else if (action === "dismiss") root.model.dismiss()
                            else if (action === "openInBrowser") root.model.openInBrowser("")
                        }

                        Text {
                            id: placeholderText
                            objectName: "placeholder"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: field.text === ""
                            text: SearchTexts.placeholder(root.listening, root.hasAnyKey)
                            font: field.font
                            color: DS.N.muted
                        }
                    }

                    Item {
                        readonly property var status: SearchTexts.status(root.answerState,
                                                                         root.model ? root.model.query === "" : true,
                                                                         root.listening)
                        id: statusItem
                        implicitWidth: status.kind === "hint" ? hint.implicitWidth : status.kind === "progress" ? 14 : 0
                        implicitHeight: 16
                        visible: status.kind !== "none"

                        Text {
                            id: hint
                            objectName: "statusHint"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: statusItem.status.kind === "hint"
                            text: statusItem.status.text
                            textFormat: Text.PlainText
                            font.family: "Inter"
                            font.pixelSize: 12
                            font.weight: Font.Medium
                            color: DS.N.label
                        }
                        Glyph {
                            id: progress
                            objectName: "statusProgress"
                            anchors.centerIn: parent
                            visible: statusItem.status.kind === "progress"
                            symbol: "arrow.clockwise"
                            font.pixelSize: 13
                            color: "white"
                            RotationAnimator on rotation {
                                from: 0; to: 360; duration: 900
                                loops: Animation.Infinite
                                running: progress.visible && !ReduceMotion.active
                            }
                        }
                    }

                    PressableStyle {
                        id: voiceButton
                        objectName: "voiceButton"
                        readonly property var look: SearchTexts.voiceButton(root.listening)
                        visible: root.voice !== null
                        implicitWidth: 28
                        implicitHeight: 28
                        toolTip: look.toolTip
                        onClicked: {
                            if (!root.voice)
                                return
                            if (root.listening) root.voice.finish()
                            else root.voice.start()
                        }
                        Rectangle {
                            width: 28
                            height: 28
                            radius: 14
                            color: voiceButton.look.lit ? Qt.rgba(1, 1, 1, 0.18) : "transparent"
                            Glyph {
                                anchors.centerIn: parent
                                symbol: voiceButton.look.symbol
                                font.pixelSize: 13
                                color: voiceButton.look.lit ? "white" : DS.N.label
                            }
                        }
                    }
                }

                ListeningGlow {
                    objectName: "listeningGlow"
                    anchors.fill: parent
                    level: root.voiceLevel
                    opacity: glowMotion.value
                    visible: opacity > 0.01
                }
            }

            Text {
                objectName: "voiceProblem"
                Layout.fillWidth: true
                visible: root.voiceProblem !== ""
                text: root.voiceProblem
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: "Inter"
                font.pixelSize: 12
                color: DS.N.timer
            }

            Item {
                id: lower
                Layout.fillWidth: true
                Layout.fillHeight: true

                Loader {
                    objectName: "answerCardHolder"
                    width: parent.width
                    height: parent.height
                    active: root.below === "answerCard" || cardMotion.value > 0.01
                    opacity: cardMotion.value
                    // It comes down 6 points as it fades in (on the short ease under Reduce Motion).
                    y: -6 * (1 - cardMotion.value)
                    sourceComponent: AnswerCard {
                        objectName: "answerCard"
                        model: root.model
                    }
                }

                Column {
                    objectName: "suggestions"
                    width: parent.width
                    opacity: suggestionsMotion.value
                    visible: opacity > 0.01

                    Repeater {
                        model: root.model ? root.model.suggestions.slice(0, 5) : []
                        Rectangle {
                            id: row
                            required property string modelData
                            required property int index
                            objectName: "suggestionRow"
                            width: parent.width
                            height: 30
                            radius: 10
                            color: root.model && root.model.selected === index ? DS.N.card : "transparent"

                            RowLayout {
                                anchors.fill: parent
                                anchors.leftMargin: 14
                                anchors.rightMargin: 14
                                spacing: 10
                                Glyph { symbol: "magnifyingglass"; font.pixelSize: 12; color: DS.N.label }
                                Text {
                                    Layout.fillWidth: true
                                    text: row.modelData
                                    textFormat: Text.PlainText
                                    font.family: "Inter"
                                    font.pixelSize: 15
                                    color: "white"
                                    maximumLineCount: 1
                                    elide: Text.ElideRight
                                }
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: root.model.pick(row.index)
                            }
                            Accessible.role: Accessible.Button
                            Accessible.name: modelData
                            Accessible.onPressAction: root.model.pick(row.index)
                        }
                    }
                }
            }
        }
    }

    NotchProbe {
        readonly property Item title: bandRow.leadingItem
        visible: root.probeKey !== null && title !== null
        x: title ? bandRow.x + title.x : 0
        y: title ? title.y : 0
        width: title ? title.width : 0
        height: title ? title.height : 0
        name: "search-title"
        key: root.probeKey
        space: root.probeSpace
    }
    NotchProbe {
        readonly property Item hint: bandRow.trailingItem
        visible: root.probeKey !== null && hint !== null
        x: hint ? bandRow.x + bandRow.width - hint.width : 0
        y: hint ? hint.y : 0
        width: hint ? hint.width : 0
        height: hint ? hint.height : 0
        name: "search-hint"
        key: root.probeKey
        space: root.probeSpace
    }
}
