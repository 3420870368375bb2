import QtQuick
import Quillmere.Platform
import Quillmere.Base
import Quillmere.Design
import Quillmere.Features.Music

// The music page: the artwork with its player badge and glow, then the title, artist and
// level bars, the timeline (or the live row) and the transport buttons. The Lyrics button
// swaps the control column for the lyrics panel. Nothing playing: a placeholder.
Item {
    id: root

    // The notch's state, whose lyricsOpen this page reads and writes.
    property QtObject notchState: null
    property MusicController music: MusicController
    property LyricsStore lyrics: LyricsStore
    property Prefs prefs: Prefs
    property AudioLevels levels: AudioLevels

    // Position in seconds under the pointer while the timeline is dragged; -1 when not.
    property real scrub: -1
    property bool scrubberHover: false
    // Moved on every 0.5 s so the times and the bar follow the position clock.
    property int tick: 0

    readonly property bool lyricsOpen: notchState ? notchState.lyricsOpen : false
    // However the panel opens (its button, a demo, a shot), it shows the track's lyrics.
    onLyricsOpenChanged: if (lyricsOpen) loadLyrics()
    Component.onCompleted: if (lyricsOpen) loadLyrics()
    readonly property string kind: music ? music.kindName : "music"
    readonly property real shownPosition: scrub >= 0 ? scrub : positionAt(tick)
    readonly property bool expanded: scrub >= 0 || scrubberHover
    readonly property real fraction: !music || music.duration <= 0 ? 0 : Math.min(shownPosition / music.duration, 1)
    readonly property bool demo: music ? music.demo : false
    readonly property color accent: prefs && prefs.musicTint && music ? music.tint : "white"

    // Artwork size and corner by kind, moved on the page spring.
    SpringAnimator {
        id: artWidth
        preset: SpringAnimator.Page
        target: root.kind === "video" ? 176 : root.kind === "movie" ? 100 : 150
    }
    SpringAnimator {
        id: artHeight
        preset: SpringAnimator.Page
        target: root.kind === "video" ? 99 : 150
    }
    SpringAnimator {
        id: artRadius
        preset: SpringAnimator.Page
        target: root.kind === "video" ? 14 : 20
    }
    // 1 while the lyrics panel stands in for the control column.
    SpringAnimator {
        id: lyricsMotion
        objectName: "lyricsMotion"
        preset: SpringAnimator.Page
        target: root.lyricsOpen ? 1 : 0
    }
    SpringAnimator {
        id: barMotion
        target: root.expanded ? 8 : 6
    }
    SpringAnimator {
        id: shuffleMotion
        target: root.music && root.music.canShuffle ? 1 : 0.3
    }
    SpringAnimator {
        id: shufflingMotion
        target: root.music && root.music.shuffling ? 1 : 0
    }

    // The position clock read at refresh `tick`.
    function positionAt(tick) {
        return root.music ? root.music.position() : 0
    }
    function loadLyrics() {
        if (root.lyrics && root.music)
            root.lyrics.load(root.music.title, root.music.artist, root.music.album, root.music.duration, root.demo)
    }
    function openLyrics() {
        loadLyrics()
        if (root.notchState)
            root.notchState.lyricsOpen = true
    }
    function closeLyrics() {
        if (root.notchState)
            root.notchState.lyricsOpen = false
    }

    Connections {
        target: root.music
        // A new track while the panel is open loads its lyrics; closed, nothing is asked.
        function onTrackChanged() { if (root.lyricsOpen) root.loadLyrics() }
    }

    ClockTimer {
        interval: 0.5
        running: root.music ? root.music.hasTrack && root.visible : false
        onTriggered: root.tick++
    }

    EmptyState {
        objectName: "nothingPlaying"
        anchors.fill: parent
        visible: !root.music || !root.music.hasTrack
        symbol: "music.note"
        title: "Nothing playing"
        detail: "Play music or a video in any app or browser."
    }

    Item {
        id: page
        objectName: "nowPlaying"
        anchors.fill: parent
        visible: root.music && root.music.hasTrack

        // The artwork, blurred behind the row.
        RoundedImage {
            id: glow
            objectName: "glow"
            visible: root.prefs && root.prefs.musicGlow && root.music ? root.music.hasArtwork : false
            x: 0
            y: artworkBlock.y + (150 - height) / 2
            width: artWidth.value + 1
            height: artHeight.value
            radius: 20
            image: root.music ? root.music.artwork : null
            opacity: 0.9
            layer.enabled: visible && GraphicsInfo.api !== GraphicsInfo.Software
            layer.mipmap: true
            layer.effect: BlurEffect { radius: 60 }
        }

        Row {
            id: row
            anchors.fill: parent
            spacing: 24

            Item {
                id: artworkBlock
                objectName: "artworkBlock"
                anchors.verticalCenter: parent.verticalCenter
                width: artWidth.value
                height: 150

                // The artwork belongs to its title: a new title brings its own in blurred.
                BlurReplace {
                    objectName: "artworkReplace"
                    anchors.fill: parent
                    value: ({
                        key: root.music ? root.music.title : "",
                        artwork: root.music ? root.music.artwork : null,
                        kind: root.kind
                    })
                    delegate: Item {
                        id: face
                        readonly property var held: parent && parent.held ? parent.held : ({})
                        RoundedImage {
                            objectName: "pageArtwork"
                            anchors.verticalCenter: parent.verticalCenter
                            width: artWidth.value
                            height: artHeight.value
                            radius: artRadius.value
                            image: face.held.artwork === undefined ? null : face.held.artwork
                            fill: DS.N.card

                            Glyph {
                                visible: !parent.hasImage
                                anchors.centerIn: parent
                                symbol: face.held.kind === "video" ? "play.rectangle"
                                    : face.held.kind === "movie" ? "film" : "music.note"
                                font.pixelSize: 36
                                color: DS.N.label
                            }
                        }
                    }
                }

                Rectangle {
                    id: badge
                    objectName: "appBadge"
                    visible: root.music ? root.music.hasAppIcon : false
                    width: 40
                    height: 40
                    radius: 12
                    color: "black"
                    // The bottom trailing corner of the picture, which is centred in the block.
                    x: artWidth.value - width + 4
                    y: (parent.height + artHeight.value) / 2 - height + 4
                    RoundedImage {
                        anchors.centerIn: parent
                        width: 32
                        height: 32
                        radius: 0
                        image: root.music ? root.music.appIconImage : null
                    }
                    PressableStyle {
                        anchors.fill: parent
                        toolTip: "Open " + (root.music && root.music.sourceName !== "" ? root.music.sourceName : "player")
                        onClicked: root.music.openApp()
                    }
                }
            }

            LyricsPanel {
                id: panel
                objectName: "lyricsPanel"
                visible: opacity > 0
                opacity: lyricsMotion.value
                // Under Reduce Motion the same scale and fade run on the short ease.
                scale: 0.96 + 0.04 * lyricsMotion.value
                transformOrigin: Item.Left
                width: row.width - artworkBlock.width - row.spacing
                height: row.height
                music: root.music
                store: root.lyrics
                onClose: root.closeLyrics()
            }

            Column {
                id: controls
                objectName: "controls"
                visible: opacity > 0
                opacity: 1 - lyricsMotion.value
                enabled: !root.lyricsOpen
                anchors.verticalCenter: parent.verticalCenter
                width: row.width - artworkBlock.width - row.spacing
                spacing: 16

                // Title and artist, then the level bars.
                Item {
                    width: parent.width
                    height: 44
                    // A new title blurs in over the last one on the 0.38 spring.
                    BlurReplace {
                        objectName: "header"
                        anchors.left: parent.left
                        anchors.right: bars.left
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        height: 44
                        value: ({
                            key: root.music ? root.music.title : "",
                            title: root.music ? root.music.title : "",
                            artist: root.music ? root.music.artist : ""
                        })
                        delegate: Column {
                            id: names
                            readonly property var held: parent && parent.held ? parent.held : ({})
                            Text {
                                objectName: "trackTitle"
                                width: parent.width
                                height: 24
                                verticalAlignment: Text.AlignVCenter
                                text: names.held.title === undefined ? "" : names.held.title
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.family: ButtonStyles.text.font
                                font.pixelSize: 16
                                font.bold: true
                                font.letterSpacing: -0.32
                                color: "white"
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                            Text {
                                objectName: "trackArtist"
                                width: parent.width
                                height: 20
                                verticalAlignment: Text.AlignVCenter
                                text: names.held.artist === undefined ? "" : names.held.artist
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.family: ButtonStyles.text.font
                                font.pixelSize: 14
                                font.weight: Font.Medium
                                font.letterSpacing: -0.42
                                color: root.prefs && root.prefs.musicTint ? root.accent : DS.N.muted
                            }
                        }
                    }
                    EqualizerBars {
                        id: bars
                        objectName: "levelBars"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        color: root.accent
                        playing: root.music ? root.music.isPlaying : false
                        levels: root.levels ? root.levels.levels : []
                        live: root.levels ? root.levels.levels.length > 0 : false
                    }
                }

                // The timeline, or the live row for items without a length.
                Item {
                    width: parent.width
                    height: timeline.visible ? timeline.height : liveRow.height

                    Column {
                        id: timeline
                        objectName: "timeline"
                        visible: root.music && root.music.duration > 0
                        width: parent.width
                        spacing: 6

                        Item {
                            id: bar
                            objectName: "scrubber"
                            width: parent.width
                            height: 6
                            readonly property real thickness: barMotion.value
                            Rectangle {
                                objectName: "track"
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width
                                height: bar.thickness
                                radius: height / 2
                                color: DS.N.track
                            }
                            Rectangle {
                                objectName: "progress"
                                anchors.verticalCenter: parent.verticalCenter
                                width: Math.max(bar.width * root.fraction, 6)
                                height: bar.thickness
                                radius: height / 2
                                color: "white"
                            }
                            MouseArea {
                                anchors.fill: parent
                                anchors.topMargin: -6
                                anchors.bottomMargin: -6
                                enabled: root.music ? root.music.canSeek : false
                                hoverEnabled: true
                                onContainsMouseChanged: root.scrubberHover = containsMouse
                                onEnabledChanged: if (!enabled) { root.scrubberHover = false; root.scrub = -1 }
                                function scrubTo(x) {
                                    const f = Math.max(0, Math.min(1, x / bar.width))
                                    root.scrub = f * root.music.duration
                                }
                                onPressed: mouse => scrubTo(mouse.x)
                                onPositionChanged: mouse => { if (pressed) scrubTo(mouse.x) }
                                onReleased: {
                                    if (root.scrub >= 0)
                                        root.music.seek(root.scrub)
                                    root.scrub = -1
                                }
                                onCanceled: root.scrub = -1
                            }
                        }

                        Item {
                            width: parent.width
                            height: 20
                            Text {
                                objectName: "elapsed"
                                anchors.left: parent.left
                                anchors.verticalCenter: parent.verticalCenter
                                text: MusicController.clockText(root.shownPosition)
                                font.family: ButtonStyles.text.font
                                font.pixelSize: 12
                                font.weight: Font.Medium
                                font.letterSpacing: -0.36
                                color: DS.N.time
                            }
                            Text {
                                objectName: "duration"
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                text: MusicController.clockText(root.music ? root.music.duration : 0)
                                font.family: ButtonStyles.text.font
                                font.pixelSize: 12
                                font.weight: Font.Medium
                                font.letterSpacing: -0.36
                                color: DS.N.time
                            }
                        }
                    }

                    Row {
                        id: liveRow
                        objectName: "liveRow"
                        visible: !timeline.visible
                        height: 32
                        spacing: 6
                        Rectangle {
                            objectName: "liveBadge"
                            visible: root.music ? root.music.live : false
                            anchors.verticalCenter: parent.verticalCenter
                            width: liveText.implicitWidth + 12
                            height: 18
                            radius: 5
                            color: DS.N.destructive
                            Text {
                                id: liveText
                                anchors.centerIn: parent
                                text: "LIVE"
                                font.family: ButtonStyles.text.font
                                font.pixelSize: 11
                                font.bold: true
                                font.letterSpacing: 0.2
                                color: "white"
                            }
                        }
                        Text {
                            objectName: "sourceName"
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.music ? root.music.sourceName : ""
                            textFormat: Text.PlainText
                            font.family: ButtonStyles.text.font
                            font.pixelSize: 12
                            font.weight: Font.Medium
                            font.letterSpacing: -0.36
                            color: DS.N.time
                        }
                    }
                }

                // The transport buttons.
                Row {
                    objectName: "transport"
                    anchors.horizontalCenter: parent.horizontalCenter
                    height: 32
                    spacing: 24

                    TransportButton {
                        objectName: "shuffle"
                        symbol: "shuffle"
                        glyphSize: 15
                        frame: 20
                        tint: DS.mix(DS.N.label, "white", shufflingMotion.value)
                        enabled: root.music ? root.music.canShuffle : false
                        opacity: shuffleMotion.value
                        accessibleName: "Shuffle"
                        onClicked: root.music.toggleShuffle()
                    }
                    TransportButton {
                        objectName: "previous"
                        symbol: "backward.fill"
                        glyphSize: 17
                        frame: 20
                        accessibleName: "Previous"
                        onClicked: root.music.previous()
                    }
                    TransportButton {
                        objectName: "playPause"
                        symbol: root.music && root.music.isPlaying ? "pause.fill" : "play.fill"
                        glyphSize: 27
                        frame: 32
                        accessibleName: root.music && root.music.isPlaying ? "Pause" : "Play"
                        onClicked: root.music.playPause()
                    }
                    TransportButton {
                        objectName: "next"
                        symbol: "forward.fill"
                        glyphSize: 17
                        frame: 20
                        accessibleName: "Next"
                        onClicked: root.music.next()
                    }
                    TransportButton {
                        objectName: "soundOutput"
                        visible: root.kind === "video" || root.kind === "movie"
                        symbol: "hifispeaker"
                        glyphSize: 15
                        frame: 20
                        toolTip: "Sound output"
                        onClicked: root.music.openOutputPicker()
                    }
                    TransportButton {
                        objectName: "lyrics"
                        visible: root.kind === "music"
                        symbol: "quote.opening"
                        glyphSize: 15
                        frame: 20
                        toolTip: "Lyrics"
                        onClicked: root.openLyrics()
                    }
                }
            }
        }
    }
}
