import QtQuick
import Quillmere

// The snap layouts a dragged window can drop into. Until the zones are drawn, the notch says
// what this place is for.
Item {
    id: root

    property NotchState state

    EmptyState {
        anchors.fill: parent
        symbol: "square.grid.2x2.fill"
        title: "Windows"
    }
}
