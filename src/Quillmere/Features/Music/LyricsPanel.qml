import QtQuick
import Qt5Compat.GraphicalEffects
import Quillmere.Platform
import Quillmere.Design
import Quillmere.Features.Music

// The lyrics of the shown track on a card in the artwork's card colour: a shimmer while they
// load, a message when there are none, else the lines. Synced lines follow the music: the
// current one large and bright at 30 % of the height, the others dimmed and blurred; tapping
// one seeks there. The round button at the top left runs close().
Rectangle {
    id: root

    property MusicController music: null
    property LyricsStore store: null
    property bool reduceMotion: ReduceMotion.active
    signal close()

    readonly property string state_: store ? store.state : "idle"
    readonly property bool synced: state_ === "synced"
    // The index of the current synced line; -1 for none.
    property int current: -1

    radius: 16
    color: music ? music.cardTint : Qt.rgba(0.22, 0.22, 0.22, 1)
    clip: true

    Behavior on color {
        ColorAnimation { duration: root.reduceMotion ? 200 : 380; easing.type: Easing.InOutQuad }
    }

    function refresh() {
        root.current = root.store && root.music ? root.store.currentIndex(root.music.position()) : -1
    }

    function scrollTo(index, animated) {
        const row = lines.itemAt(index)
        if (!row)
            return
        const target = Math.max(0, Math.min(row.y - list.height * 0.3, list.contentHeight - list.height))
        scroll.stop()
        if (animated && !root.reduceMotion) {
            scroll.to = target
            scroll.start()
        } else {
            list.contentY = target
        }
    }

    onCurrentChanged: if (current >= 0) scrollTo(current, true)

    ClockTimer {
        interval: 0.25
        running: root.visible && (root.state_ === "synced" || root.state_ === "plain")
        onTriggered: root.refresh()
    }

    Connections {
        target: root.store
        function onChanged() {
            root.current = -1
            list.contentY = 0
            root.refresh()
            if (root.current >= 0)
                Qt.callLater(() => root.scrollTo(root.current, false))
        }
    }

    ShimmerText {
        objectName: "findingLyrics"
        visible: root.state_ === "idle" || root.state_ === "loading"
        x: 20
        y: 20
        text: "Finding lyrics\u2026"
        font: Qt.font({ family: ButtonStyles.text.font, pixelSize: 20, bold: true })
        active: visible
    }

    Text {
        objectName: "noLyrics"
        visible: root.state_ === "none"
        x: 20
        y: 20
        width: root.width - 40
        text: "No lyrics for this song yet"
        wrapMode: Text.WordWrap
        font.family: ButtonStyles.text.font
        font.pixelSize: 20
        font.bold: true
        font.letterSpacing: -0.8
        color: Qt.rgba(1, 1, 1, 0.6)
    }

    Flickable {
        id: list
        objectName: "lyricLines"
        visible: root.state_ === "synced" || root.state_ === "plain"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height + 20 + 100
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        NumberAnimation {
            id: scroll
            target: list
            property: "contentY"
            duration: 600
            easing.type: Easing.OutCubic
        }

        Column {
            id: column
            x: 20
            y: 20
            width: list.width - 50
            spacing: 24

            Repeater {
                id: lines
                model: root.store ? root.store.lines : []

                Text {
                    id: line
                    required property var modelData
                    readonly property bool isCurrent: root.current >= 0 && modelData.id === root.current
                    readonly property int distance: root.current >= 0 ? Math.abs(modelData.id - root.current) : 0
                    objectName: "line" + modelData.id
                    width: column.width
                    text: modelData.text
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font.family: ButtonStyles.text.font
                    font.bold: true
                    font.pixelSize: isCurrent ? 24 : 20
                    font.letterSpacing: isCurrent ? -0.96 : -0.8
                    lineHeight: isCurrent ? font.pixelSize + 4 : font.pixelSize
                    lineHeightMode: Text.FixedHeight
                    color: "white"
                    opacity: isCurrent || !root.synced ? 1 : distance < 3 ? 0.6 : 0.2
                    readonly property bool blurred: root.synced && !isCurrent && !root.reduceMotion
                    layer.enabled: blurred && GraphicsInfo.api !== GraphicsInfo.Software
                    layer.effect: FastBlur {
                        radius: 2.4
                        transparentBorder: true
                    }
                    Behavior on opacity { NumberAnimation { duration: root.reduceMotion ? 200 : 380 } }

                    TapHandler {
                        onTapped: if (line.modelData.time >= 0) root.music.seek(line.modelData.time)
                    }
                }
            }
        }
    }

    PressableStyle {
        objectName: "closeLyrics"
        x: 8
        y: 8
        width: 22
        height: 22
        toolTip: "Close lyrics"
        onClicked: root.close()

        Rectangle {
            width: 22
            height: 22
            radius: 11
            color: Qt.rgba(1, 1, 1, 0.32)
            Glyph {
                anchors.centerIn: parent
                symbol: "xmark"
                font.pixelSize: 9
                font.bold: true
                color: "white"
            }
        }
    }
}
