import QtQuick
import QtQuick.Layouts
import Quillmere

// The closed notch's band: one piece of content left of the cut-out, one right of it, and for
// a meeting or a panel-style level toast a row below. Everything it shows comes in through
// the properties below, which the root view binds to the notch state and the stores.
Item {
    id: root

    // The notch.
    property string closed: "idle"
    property notchToast toast
    property bool notchStyle: true
    property real baseWidth: 185
    property real baseHeight: 32
    property real earWidth: 42
    property bool hovering: false
    property bool hudPanel: false

    // Music.
    property var artwork
    property string mediaKind: "music"
    property color musicTint: "white"
    property bool tintEnabled: false
    property bool playing: false
    property var audioLevels: []
    property bool audioLive: false

    // Timers: maps with endDate, pausedRemaining (absent while running) and total.
    property var timers: []
    property bool timerRinging: false
    property date timerNow: new Date()

    // Agents: the agent store the glance and its status line read.
    property var agents: null

    // Calendar.
    property calendarItem event
    property bool hasEvent: false
    property date now: new Date()

    signal cameraCheck()
    signal join(calendarItem event)
    signal dismiss(calendarItem event)

    readonly property string kind: closed.toLowerCase()
    readonly property string key: BandPresenter.bandKey(kind, toast)
    readonly property var face: BandPresenter.toastFace(toast, hudPanel, earWidth)
    readonly property var timer: BandPresenter.timerFace(timers, timerRinging, timerNow)
    readonly property real inset: BandPresenter.stackInset(hovering, notchStyle)
    readonly property real side: BandPresenter.sideCell(earWidth)
    readonly property real padX: BandPresenter.rowPaddingX(notchStyle)
    readonly property real padY: BandPresenter.rowPaddingY(notchStyle)
    property Item band: null
    property bool settled: false

    implicitWidth: band ? band.natural : 0
    implicitHeight: band ? band.implicitHeight : 0

    Component.onCompleted: settled = true

    // A new key makes a fresh band, so glyphs start their entrance afresh.
    Repeater {
        model: root.kind === "idle" ? [] : [root.key]

        Column {
            id: stack
            objectName: "band"
            // The natural width: the widest row, inside the insets.
            readonly property real natural: 2 * root.inset + Math.max(mainRow.item ? mainRow.item.implicitWidth : 0,
                                                                      glance.item ? glance.item.implicitWidth : 0)
            readonly property real contentWidth: Math.max(root.width - 2 * root.inset, 0)
            width: root.width
            spacing: 0
            Component.onCompleted: {
                root.band = stack
                if (root.settled)
                    entrance.start()
            }
            Component.onDestruction: if (root.band === stack) root.band = null

            ParallelAnimation {
                id: entrance
                NumberAnimation { target: stack; property: "opacity"; from: 0; to: 1; duration: ReduceMotion.active ? 200 : 380; easing.type: Easing.InOutQuad }
                NumberAnimation { target: stack; property: "y"; from: ReduceMotion.active ? 0 : 6; to: 0; duration: ReduceMotion.active ? 200 : 380; easing.type: Easing.OutQuad }
            }

            Loader {
                id: mainRow
                x: root.inset
                objectName: "mainRow"
                width: stack.contentWidth
                height: root.baseHeight
                sourceComponent: root.notchStyle ? notchRow : pillRow
            }
            Loader {
                id: glance
                x: root.inset
                active: root.kind === "event" && root.hasEvent
                visible: active
                width: stack.contentWidth
                sourceComponent: EventGlance {
                    objectName: "eventGlance"
                    event: root.event
                    onCameraCheck: root.cameraCheck()
                    onJoin: root.join(root.event)
                    onDismiss: root.dismiss(root.event)
                }
            }
            Loader {
                active: root.kind === "toast" && root.face.levelRow
                visible: active
                x: root.inset
                width: stack.contentWidth
                sourceComponent: LevelRow {
                    objectName: "levelRow"
                    symbol: root.face.levelSymbol
                    value: root.face.levelValue
                }
            }
        }
    }

    Component {
        id: notchRow
        Item {
            implicitWidth: 2 * root.padX + cutout.implicitWidth
            CutoutRow {
                id: cutout
                // Centred, so the gap stays over the cut-out when the band is wider.
                x: (parent.width - width) / 2
                y: root.padY
                width: implicitWidth
                height: parent.height - 2 * root.padY
                side: root.side
                gap: root.baseWidth
                leadingName: "closed-leading"
                trailingName: "closed-trailing"
                leading: leadingContent
                trailing: trailingContent
            }
        }
    }

    Component {
        id: pillRow
        Item {
            implicitWidth: 2 * root.padX + leadingLoader.implicitWidth + 12 + trailingLoader.implicitWidth
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: root.padX
                anchors.rightMargin: root.padX
                anchors.topMargin: root.padY
                anchors.bottomMargin: root.padY
                spacing: 0
                Loader {
                    id: leadingLoader
                    objectName: "leading"
                    Layout.alignment: Qt.AlignVCenter
                    sourceComponent: leadingContent
                }
                // The agent's status line takes the width left; everything else sits at the ends.
                Item { Layout.fillWidth: root.kind !== "agent"; Layout.minimumWidth: 12 }
                Loader {
                    id: trailingLoader
                    objectName: "trailing"
                    Layout.alignment: Qt.AlignVCenter
                    Layout.fillWidth: root.kind === "agent"
                    sourceComponent: trailingContent
                }
            }
        }
    }

    // The left side, by band kind.
    Component {
        id: leadingContent
        Loader {
            sourceComponent: {
                switch (root.kind) {
                case "music": return artworkTile
                case "timer": return root.timer.ringing ? ringingBell : (root.timer.hasTimer ? countdownRing : null)
                case "agent": return agentGlance
                case "event": return calendarSymbol
                case "toast": return toastLeading
                }
                return null
            }
        }
    }

    // The right side, by band kind.
    Component {
        id: trailingContent
        Loader {
            sourceComponent: {
                switch (root.kind) {
                case "music": return equalizer
                case "timer": return root.timer.ringing ? doneText : (root.timer.hasTimer ? timerText : null)
                case "agent": return agentStatus
                case "event": return root.hasEvent ? startsIn : null
                case "toast": return toastTrailing
                }
                return null
            }
        }
    }

    Component {
        id: artworkTile
        Item {
            readonly property var tile: BandPresenter.artworkTile(root.mediaKind)
            implicitWidth: tile.outer
            implicitHeight: 26
            RoundedImage {
                objectName: "artwork"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.tile.width
                height: parent.tile.height
                radius: parent.tile.radius
                image: root.artwork ?? null
                fill: DS.N.card
                Glyph {
                    visible: !parent.hasImage
                    anchors.centerIn: parent
                    symbol: "music.note"
                    font.pixelSize: 12
                    color: DS.N.label
                }
            }
        }
    }

    Component {
        id: equalizer
        Item {
            implicitWidth: bars.implicitWidth + 8
            implicitHeight: bars.implicitHeight
            EqualizerBars {
                id: bars
                objectName: "equalizer"
                color: root.tintEnabled ? root.musicTint : "white"
                playing: root.playing
                levels: root.audioLevels
                live: root.audioLive
            }
        }
    }

    Component {
        id: ringingBell
        SymbolCell {
            objectName: "bell"
            symbol: "bell.fill"
            size: 15
            color: DS.N.timer
            bounceKey: root.timer.beat
        }
    }

    Component {
        id: countdownRing
        Item {
            implicitWidth: 26
            implicitHeight: 24
            CountdownRing {
                objectName: "countdownRing"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                remaining: root.timer.fraction
                paused: root.timer.paused
            }
        }
    }

    Component {
        id: timerText
        Item {
            implicitWidth: label.implicitWidth + 4
            implicitHeight: label.implicitHeight
            NumericText {
                id: label
                objectName: "timerText"
                text: root.timer.text
                key: root.timer.seconds
                countsDown: true
                font.family: "Inter"
                font.pixelSize: 17
                font.letterSpacing: -0.4
                color: root.timer.paused ? DS.withOpacity(DS.N.timer, 0.55) : DS.N.timer
            }
        }
    }

    Component {
        id: doneText
        Item {
            implicitWidth: label.implicitWidth + 4
            implicitHeight: label.implicitHeight
            Text {
                id: label
                objectName: "timerText"
                text: root.timer.text
                textFormat: Text.PlainText
                font.family: "Inter"
                font.pixelSize: 17
                font.letterSpacing: -0.4
                color: DS.N.timer
                maximumLineCount: 1
            }
        }
    }

    Component {
        id: calendarSymbol
        SymbolCell {
            objectName: "calendarSymbol"
            symbol: "calendar"
            size: 17
            color: root.hasEvent ? root.event.color : "white"
        }
    }

    Component {
        id: startsIn
        Item {
            implicitWidth: label.implicitWidth + 4
            implicitHeight: label.implicitHeight
            Text {
                id: label
                objectName: "startsIn"
                text: EventText.startsIn(root.event.start, root.now)
                textFormat: Text.PlainText
                font.family: "Inter"
                font.pixelSize: 14
                font.weight: Font.Medium
                font.letterSpacing: -0.42
                color: root.event.color
            }
        }
    }

    Component {
        id: agentGlance
        Loader {
            objectName: "agentGlance"
            Component.onCompleted: setSource(Qt.resolvedUrl("../Features/Agents/AgentGlance.qml"), { agents: root.agents })
        }
    }

    Component {
        id: agentStatus
        Loader {
            objectName: "agentStatus"
            width: root.notchStyle ? root.side : (parent ? parent.width : 0)
            Component.onCompleted: setSource(Qt.resolvedUrl("../Features/Agents/AgentStatusLine.qml"), { agents: root.agents })
        }
    }

    Component {
        id: toastLeading
        ToastSide {
            objectName: "toastLeading"
            pieces: root.face.leading
        }
    }

    Component {
        id: toastTrailing
        Item {
            implicitWidth: side.implicitWidth + 4
            implicitHeight: side.implicitHeight
            ToastSide {
                id: side
                objectName: "toastTrailing"
                spacing: root.face.trailingSpacing
                pieces: root.face.trailing
            }
        }
    }
}
