import QtQuick
import Quillmere

// Quick search inside the notch. Until the search field and its answers are in, the notch
// says what this place is for.
Item {
    id: root

    property NotchState state
    property QtObject model
    property QtObject voice
    property bool focused: false

    EmptyState {
        anchors.fill: parent
        symbol: "magnifyingglass"
        title: "Search"
    }
}
