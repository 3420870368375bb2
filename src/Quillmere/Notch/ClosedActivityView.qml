import QtQuick
import QtQuick.Layouts
import Quillmere.Platform
import Quillmere.Base
import Quillmere.Design
import Quillmere.Features.Calendar
import Quillmere.Features.Music
import Quillmere.Notch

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
    // False while the band fades out under the open panel: a new band then only fades, as a
    // blur there would cost a layer each frame of the open for nothing seen.
    property bool blurs: true
    // Where the notch style's two sides report their frames ("closed-leading", "closed-trailing").
    property NotchProbeKey probeKey
    property Item probeSpace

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
    // What one band shows, taken together: a band keeps the last of these it was given once
    // a new key replaces it, so it leaves looking as it did.
    readonly property var look: ({
        key: BandPresenter.bandKey(kind, toast), kind: kind, face: face, timer: timer,
        event: event, hasEvent: hasEvent, now: now
    })

    // The band shown now, and the one blurring out after a change of key.
    property Item band: null
    property Item leaving: null
    // Whether anything is drawn: an idle band is empty.
    readonly property bool showing: band !== null || leaving !== null
    property var shownKey
    readonly property real fraction: swap.running ? swap.value : 1

    implicitWidth: band ? band.natural : 0
    implicitHeight: band ? band.implicitHeight : 0

    // A new key: the old band blurs out while the new one blurs in, on the hover spring (the
    // manager changes the kind inside it); a change during a swap drops the band already leaving.
    SpringAnimator {
        id: swap
        preset: SpringAnimator.Hover
        target: 1
        onRunningChanged: if (!running) root.dropLeaving()
    }

    function dropLeaving() {
        if (leaving) {
            leaving.destroy();
            leaving = null;
        }
    }

    function show() {
        if (look.key === shownKey) {
            if (band)
                band.look = look;
            return;
        }
        const animate = shownKey !== undefined;
        shownKey = look.key;
        dropLeaving();
        if (band) {
            band.objectName = "leavingBand";
            band.parent = leavingLayer;
            leaving = animate ? band : null;
            if (!animate)
                band.destroy();
        }
        band = kind === "idle" ? null : bandComponent.createObject(currentLayer, { look: look });
        if (animate) {
            swap.jumpTo(0);
            swap.target = 1;
        }
    }

    Component.onCompleted: show()
    onLookChanged: if (shownKey !== undefined) show()

    // The current band comes first in the item tree, the leaving one is drawn over it.
    Item {
        id: currentLayer
        width: root.width
    }
    Item {
        id: leavingLayer
        width: root.width
    }

    Component {
        id: bandComponent

        Materialize {
            id: band
            objectName: "band"

            property var look
            readonly property bool current: root.band === band
            // The natural width: the widest row, inside the insets.
            readonly property real natural: 2 * root.inset + Math.max(mainRow.item ? mainRow.item.implicitWidth : 0,
                                                                      glance.item ? glance.item.implicitWidth : 0)
            readonly property real contentWidth: Math.max(root.width - 2 * root.inset, 0)
            width: root.width
            implicitHeight: stack.implicitHeight
            height: implicitHeight
            progress: current ? root.fraction : 1 - root.fraction
            fadeOnly: ReduceMotion.active || !root.blurs
            enabled: current

            Column {
                id: stack
                width: parent.width
                spacing: 0

                Loader {
                    id: mainRow
                    x: root.inset
                    objectName: "mainRow"
                    width: band.contentWidth
                    height: root.baseHeight
                    sourceComponent: root.notchStyle ? notchRow : pillRow
                }
                Loader {
                    id: glance
                    x: root.inset
                    active: band.look.kind === "event" && band.look.hasEvent
                    visible: active
                    width: band.contentWidth
                    sourceComponent: EventGlance {
                        objectName: "eventGlance"
                        event: band.look.event
                        onCameraCheck: root.cameraCheck()
                        onJoin: root.join(band.look.event)
                        onDismiss: root.dismiss(band.look.event)
                    }
                }
                Loader {
                    active: band.look.kind === "toast" && band.look.face.levelRow
                    visible: active
                    x: root.inset
                    width: band.contentWidth
                    sourceComponent: LevelRow {
                        objectName: "levelRow"
                        symbol: band.look.face.levelSymbol
                        value: band.look.face.levelValue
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
                    NotchProbe {
                        parent: cutout.leadingItem
                        anchors.fill: parent
                        name: "closed-leading"
                        key: root.probeKey
                        space: root.probeSpace
                    }
                    NotchProbe {
                        parent: cutout.trailingItem
                        anchors.fill: parent
                        name: "closed-trailing"
                        key: root.probeKey
                        space: root.probeSpace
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
                        Item { Layout.fillWidth: band.look.kind !== "agent"; Layout.minimumWidth: 12 }
                        Loader {
                            id: trailingLoader
                            objectName: "trailing"
                            Layout.alignment: Qt.AlignVCenter
                            Layout.fillWidth: band.look.kind === "agent"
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
                        switch (band.look.kind) {
                        case "music": return artworkTile
                        case "timer": return band.look.timer.ringing ? ringingBell : (band.look.timer.hasTimer ? countdownRing : null)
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
                        switch (band.look.kind) {
                        case "music": return equalizer
                        case "timer": return band.look.timer.ringing ? doneText : (band.look.timer.hasTimer ? timerText : null)
                        case "agent": return agentStatus
                        case "event": return band.look.hasEvent ? startsIn : null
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
                    bounceKey: band.look.timer.beat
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
                        remaining: band.look.timer.fraction
                        paused: band.look.timer.paused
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
                        text: band.look.timer.text
                        key: band.look.timer.seconds
                        countsDown: true
                        font.family: "Inter"
                        font.pixelSize: 17
                        font.letterSpacing: -0.4
                        color: band.look.timer.paused ? DS.withOpacity(DS.N.timer, 0.55) : DS.N.timer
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
                        text: band.look.timer.text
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
                    color: band.look.hasEvent ? band.look.event.color : "white"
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
                        text: EventText.startsIn(band.look.event.start, band.look.now)
                        textFormat: Text.PlainText
                        font.family: "Inter"
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        font.letterSpacing: -0.42
                        color: band.look.event.color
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
                    pieces: band.look.face.leading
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
                        spacing: band.look.face.trailingSpacing
                        pieces: band.look.face.trailing
                    }
                }
            }
        }
    }
}
