import QtQuick
import Quillmere.Design
import Quillmere.Features.Mirror

// The camera and microphone check: the live picture, mirrored, on the left; the lighting and
// microphone verdicts with a 16-bar level meter on the right. Showing the page starts the
// devices, leaving it stops them.
Item {
    id: root

    property MirrorModel m: null
    property MirrorModel running: null

    Component.onCompleted: if (m) { running = m; m.start() }
    Component.onDestruction: if (running) running.stop()

    component Check: Row {
        id: check
        property string symbol
        property string title
        property string verdict
        property bool good
        property string detail
        readonly property color tint: good ? DS.N.join : DS.N.timer
        readonly property string line: title + " · " + verdict
        property string shownLine: line
        property string leavingLine
        spacing: 10

        SpringAnimator { id: fade; preset: SpringAnimator.Hover; target: 1 }
        onLineChanged: {
            check.leavingLine = check.shownLine
            check.shownLine = check.line
            fade.jumpTo(0)
            fade.target = 1
        }

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 28
            height: 28
            radius: 14
            color: DS.withOpacity(check.tint, 0.15)
            Glyph {
                anchors.centerIn: parent
                symbol: check.symbol
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: check.tint
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0
            // A new verdict cross-fades over the old one on the smooth spring.
            Item {
                implicitWidth: Math.max(verdictText.implicitWidth, leavingText.visible ? leavingText.implicitWidth : 0)
                implicitHeight: verdictText.implicitHeight
                width: implicitWidth
                height: implicitHeight

                Text {
                    id: verdictText
                    objectName: "verdictLine"
                    text: check.shownLine
                    opacity: Math.max(0, Math.min(1, fade.value))
                    textFormat: Text.PlainText
                    font.family: "Inter"
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    font.letterSpacing: -0.42
                    color: "white"
                }
                Text {
                    id: leavingText
                    objectName: "leavingVerdictLine"
                    text: check.leavingLine
                    visible: fade.running && opacity > 0.001
                    opacity: Math.max(0, Math.min(1, 1 - fade.value))
                    textFormat: Text.PlainText
                    font: verdictText.font
                    color: "white"
                }
            }
            Text {
                objectName: "detailLine"
                text: check.detail
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: "Inter"
                font.pixelSize: 12
                color: DS.N.muted
            }
        }
    }

    Row {
        anchors.fill: parent
        spacing: 16

        Rectangle {
            objectName: "cameraTile"
            anchors.verticalCenter: parent.verticalCenter
            width: 320
            height: 180
            radius: 20
            color: DS.N.card
            clip: true

            MirrorPreview {
                objectName: "preview"
                anchors.fill: parent
                radius: 20
                visible: root.m !== null && root.m.camera === "granted"
                model: root.m
            }

            Column {
                anchors.centerIn: parent
                spacing: 6
                visible: root.m === null || root.m.camera !== "granted"

                Glyph {
                    anchors.horizontalCenter: parent.horizontalCenter
                    symbol: "video.slash.fill"
                    font.pixelSize: 22
                    color: DS.N.label
                }
                Text {
                    objectName: "cameraPlaceholder"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: root.m ? root.m.cameraPlaceholder : ""
                    textFormat: Text.PlainText
                    font.family: "Inter"
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: DS.N.muted
                }
                SmallChipStyle {
                    objectName: "openSettings"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: root.m !== null && root.m.camera === "denied"
                    label: "Open settings"
                    onClicked: root.m.openSettings()
                }
                Text {
                    objectName: "settingsHint"
                    width: 280
                    visible: text !== ""
                    text: root.m ? root.m.settingsHint : ""
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    font.family: "Inter"
                    font.pixelSize: 11
                    color: DS.N.muted
                }
            }
        }

        Column {
            width: parent.width - 320 - 16
            height: parent.height
            topPadding: 4
            bottomPadding: 4
            spacing: 14

            Check {
                objectName: "lighting"
                symbol: "sun.max.fill"
                title: "Lighting"
                verdict: root.m ? root.m.lightingVerdict : "—"
                good: root.m !== null && root.m.lightingGood
                detail: root.m ? root.m.lightingDetail : ""
            }

            Column {
                width: parent.width
                spacing: 8

                Check {
                    objectName: "microphone"
                    symbol: "mic.fill"
                    title: "Microphone"
                    verdict: root.m ? root.m.soundVerdict : "—"
                    good: root.m !== null && root.m.soundGood
                    detail: root.m ? root.m.soundDetail : ""
                }

                Row {
                    objectName: "meter"
                    width: parent.width
                    height: 10
                    spacing: 3

                    Repeater {
                        model: 16
                        Rectangle {
                            required property int index
                            objectName: "bar" + index
                            readonly property bool lit: root.m !== null && root.m.level > index * 0.0625
                            width: (parent.width - 15 * 3) / 16
                            height: 10
                            radius: 2
                            color: !lit ? DS.N.track : index <= 12 ? DS.N.join : DS.N.timer
                            // One meter tick.
                            Behavior on color { ColorAnimation { duration: 50; easing.type: Easing.Linear } }
                        }
                    }
                }
            }

        }
    }

    Text {
                objectName: "reassurance"
                x: 320 + 16
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 4
                width: parent.width - x
                text: "Say something to test your mic. Nothing is recorded."
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font.family: "Inter"
                font.pixelSize: 12
                color: DS.N.label
    }
}
