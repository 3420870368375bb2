import QtQuick
import Quillmere.Platform
import Quillmere.Design

// One symbol centred in the band's 26 × 24 glyph cell. `effect` says how a symbol comes in:
// "replace" grows a new symbol in, "bounce" hops when `bounceKey` changes, "variableColor"
// sweeps the symbol's brightness once. Reduce Motion shows every change plainly.
Item {
    id: root

    property string symbol
    property real size: 15
    property int weight: Font.DemiBold
    property color color: "white"
    property string effect
    property var bounceKey
    readonly property alias glyph: glyph
    property bool ready: false

    implicitWidth: 26
    implicitHeight: 24

    Glyph {
        id: glyph
        objectName: "symbol"
        anchors.centerIn: parent
        symbol: root.symbol
        font.pixelSize: root.size
        font.weight: root.weight
        color: root.color
    }

    ParallelAnimation {
        id: replace
        NumberAnimation { target: glyph; property: "scale"; from: 0.5; to: 1; duration: 240; easing.type: Easing.OutBack }
        NumberAnimation { target: glyph; property: "opacity"; from: 0; to: 1; duration: 180 }
    }
    SequentialAnimation {
        id: bounce
        NumberAnimation { target: glyph; property: "scale"; to: 1.22; duration: 130; easing.type: Easing.OutQuad }
        NumberAnimation { target: glyph; property: "scale"; to: 1; duration: 220; easing.type: Easing.OutBack }
    }
    SequentialAnimation {
        id: sweep
        NumberAnimation { target: glyph; property: "opacity"; from: 0.35; to: 1; duration: 700; easing.type: Easing.InOutQuad }
    }

    // The first symbol is simply there; only later changes come in with the effect.
    onSymbolChanged: if (ready && effect === "replace" && !ReduceMotion.active) replace.restart()
    onBounceKeyChanged: if (ready && !ReduceMotion.active) bounce.restart()
    Component.onCompleted: {
        ready = true
        if (effect === "variableColor" && !ReduceMotion.active)
            sweep.start()
    }
}
