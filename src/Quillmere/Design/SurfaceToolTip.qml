import QtQuick
import Quillmere.Design

// The surface's own tooltip: a small dark label under `target` once the pointer has rested on
// it for `delay` ms, gone as soon as it leaves. It is drawn over the whole window, so the
// surface's outline does not cut it, and made only when first needed.
Item {
    id: root

    property Item target: parent
    property string text
    // The pointer rests on the target.
    property bool shown: false
    property int delay: 600

    readonly property Item overlay: target && target.Window.window ? target.Window.contentItem : null

    Timer {
        interval: root.delay
        running: root.shown && root.text !== "" && root.overlay !== null
        onTriggered: tip.active = true
    }
    onShownChanged: if (!shown) tip.active = false
    onTextChanged: if (text === "") tip.active = false

    Loader {
        id: tip
        active: false
        sourceComponent: Rectangle {
            objectName: "surfaceToolTip"
            z: 1000
            width: label.implicitWidth + 16
            height: label.implicitHeight + 8
            radius: 6
            color: "black"
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.16)
            enabled: false

            Text {
                id: label
                objectName: "surfaceToolTipText"
                anchors.centerIn: parent
                text: root.text
                textFormat: Text.PlainText
                font.family: ButtonStyles.text.font
                font.pixelSize: 12
                font.weight: Font.Medium
                color: DS.N.chipText
            }
        }
        onLoaded: {
            // Centred under the target, inside the window; above it when there is no room below.
            const over = root.overlay;
            item.parent = over;
            const below = root.target.mapToItem(over, root.target.width / 2, root.target.height + 6);
            const above = root.target.mapToItem(over, root.target.width / 2, -6);
            item.x = Math.max(4, Math.min(over.width - item.width - 4, below.x - item.width / 2));
            item.y = below.y + item.height <= over.height - 4 ? below.y : above.y - item.height;
        }
    }
}
