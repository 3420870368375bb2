import QtQuick
import QtQuick.Layouts
import Quillmere.Design

// The upcoming meeting under the cut-out: its label with the length, and buttons to check the
// camera, join the call (both only with a call link) and dismiss it from the band.
Item {
    id: root

    property var event
    signal cameraCheck()
    signal join()
    signal dismiss()

    implicitHeight: row.implicitHeight + 16
    implicitWidth: row.implicitWidth + 24

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 0

        EventLabel {
            objectName: "eventLabel"
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            Layout.preferredWidth: implicitWidth
            event: root.event
            showDuration: true
            clip: true
        }
        Item { Layout.minimumWidth: 8; Layout.fillWidth: true; Layout.preferredWidth: 8 }

        Row {
            spacing: 8
            Layout.alignment: Qt.AlignVCenter

            PressableStyle {
                objectName: "cameraButton"
                visible: root.event ? root.event.hasMeeting : false
                width: 28
                height: 28
                toolTip: "Check camera & mic"
                onClicked: root.cameraCheck()
                Rectangle {
                    width: 28
                    height: 28
                    radius: 14
                    color: DS.N.chip
                    Glyph {
                        anchors.centerIn: parent
                        symbol: "camera.fill"
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: "white"
                    }
                }
            }

            PressableStyle {
                objectName: "joinButton"
                visible: root.event ? root.event.hasMeeting : false
                width: joinRow.implicitWidth + 22
                height: 28
                toolTip: "Join the call"
                onClicked: root.join()
                Rectangle {
                    width: joinRow.implicitWidth + 22
                    height: 28
                    radius: 14
                    color: DS.N.join
                    Row {
                        id: joinRow
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        Glyph {
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: "video.fill"
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            color: "white"
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Join"
                            textFormat: Text.PlainText
                            font.family: "Inter"
                            font.pixelSize: 12
                            font.weight: Font.Medium
                            font.letterSpacing: -0.36
                            color: "white"
                        }
                    }
                }
            }

            PressableStyle {
                objectName: "dismissButton"
                width: 24
                height: 28
                toolTip: "Dismiss"
                onClicked: root.dismiss()
                Item {
                    width: 24
                    height: 28
                    Glyph {
                        anchors.centerIn: parent
                        symbol: "xmark"
                        font.pixelSize: 13
                        font.bold: true
                        color: DS.N.muted
                    }
                }
            }
        }
    }
}
