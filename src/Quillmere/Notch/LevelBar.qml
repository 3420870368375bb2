import QtQuick
import Quillmere.Design
import Quillmere.Notch

// A volume or brightness level: a faint capsule and a white fill from the leading edge,
// never narrower than 6.
Item {
    id: root

    property real value: 0

    SpringAnimator {
        id: fill
        preset: SpringAnimator.Hover
        target: BandPresenter.levelFill(root.value, root.width)
    }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: DS.withOpacity("white", 0.2)
    }
    Rectangle {
        objectName: "fill"
        width: fill.value
        height: root.height
        radius: height / 2
        color: "white"
    }
}
