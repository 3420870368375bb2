import QtQuick
import Quillmere.Design

// A rounded card of the agents page: its content inset by 16 on every side, from the top
// leading corner, over a filled rounded rectangle.
Item {
    id: root

    default property alias content: inner.data

    Rectangle {
        anchors.fill: parent
        radius: 24
        color: DS.N.card
    }

    Item {
        id: inner
        anchors.fill: parent
        anchors.margins: 16
    }
}
