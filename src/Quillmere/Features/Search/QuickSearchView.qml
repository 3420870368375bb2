import QtQuick
import QtQuick.Layouts
import Quillmere.Design
import Quillmere.Features.Search

// The floating search panel's content: the search field, the suggestion rows and the row
// that shows where Return goes. It never answers in place: Return opens the browser.
Item {
    id: root

    property QuickSearch model
    /// The voice-question model, when the program has one: a question asked by voice while
    /// the panel shows is heard in its field, and a voice failure shows under it.
    property QtObject voice: null
    readonly property bool listening: voice !== null && voice.listening === true
    readonly property string voiceProblem: voice !== null && voice.problem ? voice.problem : ""
    /// Set by the panel: true while shown (fades in and slides up), false while fading out.
    property bool presented: false
    property bool reduceMotion: false
    readonly property string current: {
        if (!model)
            return ""
        const s = model.suggestions
        return model.selected >= 0 && model.selected < s.length ? s[model.selected] : model.query
    }
    readonly property url destination: model ? model.destination(current) : ""
    readonly property bool hasDestination: destination.toString() !== ""

    // Shows the panel from its start: transparent and 8 pt low, then fading in.
    function appear() {
        fade.enabled = false
        presented = false
        fade.enabled = true
        presented = true
        field.forceActiveFocus()
    }

    Item {
        id: motion
        anchors.fill: parent
        opacity: root.presented ? 1 : 0
        // Slides in from 8 pt below; with Reduce Motion it only fades and stays there.
        y: root.presented && !root.reduceMotion ? 0 : 8

        Behavior on opacity {
            id: fade
            NumberAnimation {
                duration: root.presented ? (root.reduceMotion ? 120 : 220) : 120
                // In on the panel's own curve, out on the standard ease-in.
                easing.type: Easing.BezierSpline
                easing.bezierCurve: root.presented ? [0.23, 1.0, 0.32, 1.0, 1.0, 1.0] : [0.42, 0.0, 1.0, 1.0, 1.0, 1.0]
            }
        }
        Behavior on y {
            enabled: fade.enabled && root.presented
            NumberAnimation { duration: 220; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.23, 1.0, 0.32, 1.0, 1.0, 1.0] }
        }

        Rectangle {
            id: card
            objectName: "floatingCard"
            x: 10
            y: 10
            width: 620
            height: column.implicitHeight
            radius: 16
            color: Qt.rgba(0.13, 0.13, 0.14, 0.96)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.08)

            Column {
                id: column
                width: parent.width

                RowLayout {
                    width: parent.width
                    height: 56
                    spacing: 12
                    Item { Layout.preferredWidth: 6 }
                    Glyph {
                        symbol: "magnifyingglass"
                        font.pixelSize: 22
                        color: DS.Ink.secondary
                    }
                    TextInput {
                        id: field
                        objectName: "floatingField"
                        Layout.fillWidth: true
                        clip: true
                        font.family: "Inter"
                        font.pixelSize: 22
                        color: "white"
                        selectByMouse: true
                        text: root.model ? root.model.query : ""
                        onTextEdited: if (root.model) root.model.query = text
                        Accessible.role: Accessible.EditableText
                        Accessible.name: floatingPlaceholder.text

                        Keys.onPressed: (event) => {
                            if (!root.model)
                                return
                            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                                root.model.submit()
                                event.accepted = true
                            } else if (event.key === Qt.Key_Down) {
                                root.model.move(1)
                                event.accepted = true
                            } else if (event.key === Qt.Key_Up) {
                                root.model.move(-1)
                                event.accepted = true
                            } else if (event.key === Qt.Key_Escape) {
                                root.model.hide()
                                event.accepted = true
                            }
                        }

                        Text {
                            id: floatingPlaceholder
                            objectName: "floatingPlaceholder"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: field.text === ""
                            text: SearchTexts.placeholder(root.listening, false)
                            font: field.font
                            color: DS.Ink.tertiary
                        }
                    }
                    Text {
                        text: "⌃⌃"
                        font.family: "Inter"
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        color: DS.Ink.tertiary
                    }
                    Item { Layout.preferredWidth: 6 }
                }

                Text {
                    objectName: "floatingVoiceProblem"
                    visible: root.voiceProblem !== ""
                    width: parent.width
                    leftPadding: 18
                    rightPadding: 18
                    bottomPadding: 10
                    text: root.voiceProblem
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: "Inter"
                    font.pixelSize: 12
                    color: DS.N.timer
                }

                Rectangle {
                    visible: root.hasDestination
                    width: parent.width
                    height: 1
                    color: Qt.rgba(1, 1, 1, 0.5 * 0.12)
                }

                Column {
                    objectName: "floatingList"
                    visible: root.hasDestination
                    x: 6
                    width: parent.width - 12
                    topPadding: 6
                    bottomPadding: 6
                    spacing: 2

                    Repeater {
                        model: root.model ? root.model.suggestions : []
                        Rectangle {
                            id: row
                            required property string modelData
                            required property int index
                            objectName: "floatingSuggestion"
                            width: parent.width
                            height: 34
                            radius: 8
                            color: root.model && root.model.selected === index ? Qt.rgba(DS.N.highlight.r, DS.N.highlight.g, DS.N.highlight.b, 0.25) : "transparent"
                            RowLayout {
                                anchors.fill: parent
                                anchors.leftMargin: 12
                                anchors.rightMargin: 12
                                spacing: 10
                                Glyph { Layout.preferredWidth: 16; symbol: "magnifyingglass"; font.pixelSize: 14; color: DS.Ink.secondary }
                                Text {
                                    Layout.fillWidth: true
                                    text: row.modelData
                                    textFormat: Text.PlainText
                                    font.family: "Inter"
                                    font.pixelSize: 14
                                    color: "white"
                                    maximumLineCount: 1
                                    elide: Text.ElideRight
                                }
                            }
                            MouseArea { anchors.fill: parent; onClicked: root.model.pick(row.index) }
                            Accessible.role: Accessible.Button
                            Accessible.name: modelData
                            Accessible.onPressAction: root.model.pick(row.index)
                        }
                    }

                    Item {
                        objectName: "destinationRow"
                        width: parent.width
                        height: 34
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 12
                            anchors.rightMargin: 12
                            spacing: 10
                            Glyph { symbol: "arrow.up.forward.app"; font.pixelSize: 14; color: DS.Ink.secondary }
                            Text {
                                objectName: "destinationText"
                                Layout.fillWidth: true
                                text: root.destination.toString()
                                textFormat: Text.PlainText
                                font.family: "Inter"
                                font.pixelSize: 14
                                color: DS.N.highlight
                                maximumLineCount: 1
                                elide: Text.ElideMiddle
                            }
                            Text {
                                text: "↩ Open in browser"
                                font.family: "Inter"
                                font.pixelSize: 11
                                color: DS.Ink.secondary
                            }
                        }
                        MouseArea { anchors.fill: parent; onClicked: root.model.submit() }
                        Accessible.role: Accessible.Button
                        Accessible.name: "Open in browser"
                        Accessible.onPressAction: root.model.submit()
                    }
                }
            }
        }
    }
}
