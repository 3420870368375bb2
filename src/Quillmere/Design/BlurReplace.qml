import QtQuick
import Quillmere.Design

// Shows one item made from `delegate`, which reads what to show from `parent.held` (its
// loader's copy of `value`). `value.key` identifies the content: when it changes, a fresh
// item materialises with the new value while the old one keeps its last value and blurs and
// fades out, on the spring of `preset` (the hover spring unless set; a 0.2 s ease under
// Reduce Motion). A new value under the same key is shown in place, and so is every value
// while `animated` is false (nobody sees it). The key travels inside the value so that both
// change together.
Item {
    id: root

    property var value
    readonly property var key: keyOf(value)
    property Component delegate
    property int preset: SpringAnimator.Hover
    property bool animated: true
    readonly property Item currentItem: front === 0 ? loaderA.item : loaderB.item
    readonly property bool transitioning: swap.running
    readonly property real fraction: swap.running ? swap.value : 1

    property int front: 0
    property var shownKey

    implicitWidth: currentItem ? currentItem.implicitWidth : 0
    implicitHeight: currentItem ? currentItem.implicitHeight : 0

    SpringAnimator {
        id: swap
        preset: root.preset
        onRunningChanged: if (!running) (root.front === 0 ? loaderB : loaderA).active = false
    }

    // Read from the value itself: the `key` binding may not have caught up inside onValueChanged.
    function keyOf(v) { return v ? v.key : undefined; }

    Component.onCompleted: {
        shownKey = keyOf(value);
        loaderA.held = value;
        loaderA.active = true;
    }
    onValueChanged: {
        const current = front === 0 ? loaderA : loaderB;
        if (!current.active)
            return;
        const next = keyOf(value);
        if (next !== shownKey && !animated) {
            // Ends a swap under way too, which drops the item that was leaving.
            swap.jumpTo(1);
            shownKey = next;
        }
        if (next === shownKey) {
            current.held = value;
            return;
        }
        // A change during a swap drops the item that was already leaving.
        swap.jumpTo(0);
        const incoming = front === 0 ? loaderB : loaderA;
        incoming.active = false;
        incoming.held = value;
        incoming.active = true;
        shownKey = next;
        front = 1 - front;
        swap.target = 1;
    }

    Materialize {
        anchors.fill: parent
        progress: root.front === 0 ? root.fraction : 1 - root.fraction
        visible: loaderA.active
        Loader {
            id: loaderA
            property var held
            anchors.fill: parent
            sourceComponent: root.delegate
            active: false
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
