import QtQuick
import Quillmere.Design
import Quillmere.Notch

// A battery outline filled to `level`, with a charging bolt; 28.5 × 12.
Row {
    id: root

    property real level: 0
    property color color: "white"
    property bool charging: false

    spacing: 1.5

    Item {
        width: 25
        height: 12
        anchors.verticalCenter: parent.verticalCenter

        Rectangle {
            anchors.fill: parent
            radius: 3.5
            color: DS.withOpacity(root.color, 0.3)
        }
        Rectangle {
            objectName: "charge"
            width: BandPresenter.batteryFill(root.level)
            height: 12
            radius: 3.5
            color: root.color
        }
        Glyph {
            objectName: "bolt"
            visible: root.charging
            anchors.centerIn: parent
            symbol: "bolt.fill"
            font.pixelSize: 8
            font.bold: true
            color: "black"
        }
    }
    Rectangle {
        width: 2
        height: 4
        radius: 1
        anchors.verticalCenter: parent.verticalCenter
        color: DS.withOpacity(root.color, 0.45)
    }
}
