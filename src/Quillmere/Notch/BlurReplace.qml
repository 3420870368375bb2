import QtQuick
import Quillmere

// Shows one item made from `delegate`, which reads what to show from `parent.held` (its
// loader's copy of `value`). When `key` changes, a fresh item materialises with the new value
// while the old one keeps its last value and blurs and fades out, on the hover spring (a
// 0.2 s ease under Reduce Motion). A new value under the same key is shown in place.
Item {
    id: root

    property var key
    property var value
    property Component delegate
    readonly property Item currentItem: front === 0 ? loaderA.item : loaderB.item
    readonly property bool transitioning: swap.running
    readonly property real fraction: swap.running ? swap.value : 1

    property int front: 0
    property bool ready: false

    implicitWidth: currentItem ? currentItem.implicitWidth : 0
    implicitHeight: currentItem ? currentItem.implicitHeight : 0

    SpringAnimator {
        id: swap
        preset: SpringAnimator.Hover
        onRunningChanged: if (!running) (root.front === 0 ? loaderB : loaderA).active = false
    }

    Component.onCompleted: ready = true
    onKeyChanged: {
        if (!ready)
            return;
        // A change during a swap drops the item that was already leaving.
        swap.jumpTo(0);
        const outgoing = front === 0 ? loaderA : loaderB;
        const incoming = front === 0 ? loaderB : loaderA;
        outgoing.held = outgoing.held;
        incoming.active = false;
        incoming.held = Qt.binding(() => root.value);
        incoming.active = true;
        front = 1 - front;
        swap.target = 1;
    }

    Materialize {
        anchors.fill: parent
        progress: root.front === 0 ? root.fraction : 1 - root.fraction
        visible: loaderA.active
        Loader {
            id: loaderA
            property var held: root.value
            anchors.fill: parent
            sourceComponent: root.delegate
            active: true
        }
    }

    Materialize {
        anchors.fill: parent
        progress: root.front === 1 ? root.fraction : 1 - root.fraction
        visible: loaderB.active
        Loader {
            id: loaderB
            property var held
            anchors.fill: parent
            sourceComponent: root.delegate
            active: false
        }
    }
}
