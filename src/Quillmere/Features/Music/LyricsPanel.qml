import QtQuick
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
    clip: true
    color: DS.mix(fromTint, toTint, tintMotion.value)

    // A new card colour blends in from the one shown on the 0.38 spring.
    readonly property color tint: music ? music.cardTint : Qt.rgba(0.22, 0.22, 0.22, 1)
    property color fromTint
    property color toTint
    Component.onCompleted: {
        fromTint = tint
        toTint = tint
    }
    onTintChanged: {
        fromTint = color
        toTint = tint
        tintMotion.jumpTo(0)
        tintMotion.target = 1
    }
    SpringAnimator {
        id: tintMotion
        target: 1
    }

    // The list's scroll to the current line; Reduce Motion moves it at once. While the lines
    // grow and shrink the aim follows them, until a hand moves the list.
    property bool following: false
    SpringAnimator {
        id: scroll
        objectName: "scrollMotion"
        preset: SpringAnimator.Custom
        response: 0.6
        dampingFraction: 0.9
        epsilon: 0.25
        onValueChanged: if (running) list.contentY = value
    }

    function refresh() {
        root.current = root.store && root.music ? root.store.currentIndex(root.music.position()) : -1
    }

    // Where the list stands with the row's point at 30 % of its height on the list's 30 % line.
    // Summed from the rows' heights: the column places its rows only before the next frame.
    function scrollTarget(index) {
        const row = lines.itemAt(index)
        if (!row)
            return -1
        let top = column.y
        let bottom = column.y
        for (let i = 0; i < lines.count; ++i) {
            const h = lines.itemAt(i).height
            if (i < index)
                top += h + column.spacing
            bottom += h + (i > 0 ? column.spacing : 0)
        }
        const y = top + row.height * 0.3 - list.height * 0.3
        return Math.max(0, Math.min(y, bottom + 100 - list.height))
    }

    function scrollTo(index, animated) {
        const target = scrollTarget(index)
        if (target < 0)
            return
        root.following = true
        if (animated && !root.reduceMotion) {
            scroll.jumpTo(list.contentY)
            scroll.target = target
        } else {
            scroll.jumpTo(target)
            list.contentY = target
        }
    }

    onCurrentChanged: if (current >= 0) scrollTo(current, true)

    // Keeps the aim on the current line while the lines around it change size.
    function follow() {
        if (!root.following || root.current < 0)
            return
        const target = root.scrollTarget(root.current)
        if (target < 0)
            return
        if (scroll.running)
            scroll.target = target
        else
            list.contentY = target
    }

    ClockTimer {
        interval: 0.25
        running: root.visible && (root.state_ === "synced" || root.state_ === "plain")
        onTriggered: root.refresh()
    }

    Connections {
        target: root.store
        function onChanged() {
            root.current = -1
            root.following = false
            scroll.jumpTo(0)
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
        // A hand on the list takes it from the spring.
        onMovementStarted: {
            root.following = false
            scroll.jumpTo(contentY)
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
                    font.pixelSize: Math.round(20 + 4 * grow.value)
                    font.letterSpacing: -0.8 - 0.16 * grow.value
                    lineHeight: font.pixelSize + 4 * grow.value
                    lineHeightMode: Text.FixedHeight
                    color: "white"
                    opacity: fade.value
                    // The current line grows and brightens, the others dim, on the 0.38 spring.
                    SpringAnimator {
                        id: grow
                        target: line.isCurrent ? 1 : 0
                    }
                    SpringAnimator {
                        id: fade
                        target: line.isCurrent || !root.synced ? 1 : line.distance < 3 ? 0.6 : 0.2
                    }
                    readonly property bool blurred: root.synced && !isCurrent && !root.reduceMotion
                    layer.enabled: blurred && GraphicsInfo.api !== GraphicsInfo.Software
                    layer.effect: BlurEffect { radius: 2.4 }

                    onHeightChanged: root.follow()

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
