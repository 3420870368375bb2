import QtQuick
import Quillmere.Design
import Quillmere.Notch

// A ring that fills to a device's battery level when it comes on screen; a full green ring
// with a tick when the device reported no level.
Item {
    id: root

    property bool hasLevel: true
    property real level: 0
    property real shown: 0
    readonly property color tint: {
        const tone = BandPresenter.levelRingTone(hasLevel, level).split(".")
        return DS[tone[0]][tone[1]]
    }

    implicitWidth: 22
    implicitHeight: 22

    BandArc {
        anchors.fill: parent
        inset: 1.5
        lineWidth: 3
        color: DS.withOpacity(root.tint, 0.25)
    }
    BandArc {
        objectName: "arc"
        anchors.fill: parent
        inset: 1.5
        lineWidth: 3
        roundCap: true
        fraction: root.shown
        color: root.tint
    }
    Glyph {
        visible: !root.hasLevel
        anchors.centerIn: parent
        symbol: "checkmark"
        font.pixelSize: 8
        font.weight: Font.Black
        color: root.tint
    }

    SequentialAnimation {
        id: entrance
        PauseAnimation { duration: 150 }
        NumberAnimation {
            target: root
            property: "shown"
            to: BandPresenter.levelRingTarget(root.hasLevel, root.level)
            duration: 600
            easing.type: Easing.OutQuad
        }
    }
    Component.onCompleted: entrance.start()
}
