import QtQuick
import Quillmere.Design

// A padlock that springs open 0.3 s after it comes on screen.
Item {
    id: root

    property bool open: false

    implicitWidth: closedGlyph.implicitWidth
    implicitHeight: closedGlyph.implicitHeight

    SpringAnimator {
        id: swap
        preset: SpringAnimator.Hover
        target: root.open ? 1 : 0
    }

    Glyph {
        id: closedGlyph
        anchors.centerIn: parent
        symbol: "lock.fill"
        font.pixelSize: 16
        font.weight: Font.DemiBold
        opacity: 1 - swap.value
        scale: 1 - 0.4 * swap.value
    }
    Glyph {
        objectName: "openGlyph"
        anchors.centerIn: parent
        symbol: "lock.open.fill"
        font.pixelSize: 16
        font.weight: Font.DemiBold
        opacity: swap.value
        scale: 0.6 + 0.4 * swap.value
    }

    Timer {
        interval: 300
        running: true
        onTriggered: root.open = true
    }
}
