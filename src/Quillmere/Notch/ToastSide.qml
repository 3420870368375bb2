import QtQuick
import Quillmere.Design

// One side of a toast: its pieces (BandPresenter.toastFace) in a row, vertically centred.
Row {
    id: root

    property var pieces: []

    function tone(name) {
        const parts = name.split(".")
        return parts.length === 2 ? DS[parts[0]][parts[1]] : name
    }

    Repeater {
        model: root.pieces
        Loader {
            required property var modelData
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            sourceComponent: {
                switch (modelData.kind) {
                case "symbol": return symbolPiece
                case "label": return labelPiece
                case "battery": return batteryPiece
                case "ring": return ringPiece
                case "levelBar": return barPiece
                case "capture": return capturePiece
                case "unlock": return unlockPiece
                }
                return null
            }

            Component {
                id: symbolPiece
                SymbolCell {
                    symbol: modelData.symbol
                    size: modelData.size
                    weight: modelData.weight
                    color: root.tone(modelData.tone)
                    effect: modelData.effect
                    bounceKey: modelData.effect === "bounce" ? modelData.symbol : undefined
                }
            }
            Component {
                id: labelPiece
                ToastLabel {
                    text: modelData.text
                    color: root.tone(modelData.tone)
                    maxWidth: modelData.maxWidth
                }
            }
            Component {
                id: batteryPiece
                BatteryGlyph {
                    level: modelData.level
                    color: root.tone(modelData.tone)
                    charging: modelData.charging
                }
            }
            Component {
                id: ringPiece
                LevelRing {
                    width: 22
                    height: 22
                    hasLevel: modelData.hasLevel
                    level: modelData.level
                    SurfaceToolTip {
                        text: modelData.toolTip
                        shown: hover.hovered
                    }
                    Accessible.name: modelData.toolTip
                    HoverHandler { id: hover }
                }
            }
            Component {
                id: barPiece
                LevelBar {
                    width: 60
                    height: 6
                    value: modelData.level
                }
            }
            Component {
                id: capturePiece
                CaptureThumb {
                    objectName: "captureThumb"
                    url: modelData.url
                    video: modelData.video
                }
            }
            Component {
                id: unlockPiece
                Item {
                    implicitWidth: 26
                    implicitHeight: 24
                    UnlockGlyph { anchors.centerIn: parent }
                }
            }
        }
    }
}
