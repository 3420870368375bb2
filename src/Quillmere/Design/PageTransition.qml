import QtQuick
import Quillmere.Platform
import Quillmere.Design

// Hosts one page at a time, made from `sourceComponent`. When `key` changes the new page
// slides in from 28 × direction points and the old one leaves towards −20 × direction, both
// fading, on the page spring; under Reduce Motion they only fade. While `slides` is false
// (nobody sees the page) a new key replaces the page at once.
Item {
    id: root

    property var key
    property Component sourceComponent
    property real direction: 1
    property bool slides: true
    readonly property Item currentItem: front === 0 ? loaderA.item : loaderB.item
    readonly property bool transitioning: swap.running
    readonly property real fraction: swap.running ? swap.value : 1

    property int front: 0
    property bool reduceMotion: ReduceMotion.active

    SpringAnimator {
        id: swap
        preset: SpringAnimator.Page
        reduceMotion: root.reduceMotion
        onRunningChanged: if (!running) (root.front === 0 ? loaderB : loaderA).sourceComponent = null
    }

    onKeyChanged: {
        if (loaderA.sourceComponent === null && loaderB.sourceComponent === null) {
            (front === 0 ? loaderA : loaderB).sourceComponent = sourceComponent;
            return;
        }
        if (!slides) {
            // Ends a slide under way too, which releases the page it was leaving.
            swap.jumpTo(1);
            (front === 0 ? loaderB : loaderA).sourceComponent = null;
            const current = front === 0 ? loaderA : loaderB;
            current.sourceComponent = null;
            current.sourceComponent = sourceComponent;
            return;
        }
        front = 1 - front;
        // Mid-slide this loader still holds the page that is leaving: the same component set
        // again would be no change and bring that page back instead of a fresh one.
        const incoming = front === 0 ? loaderA : loaderB;
        incoming.sourceComponent = null;
        incoming.sourceComponent = sourceComponent;
        swap.jumpTo(0);
        swap.target = 1;
    }
    Component.onCompleted: {
        if (key !== undefined && loaderA.sourceComponent === null && loaderB.sourceComponent === null)
            loaderA.sourceComponent = sourceComponent;
    }

    PageSlide {
        id: slideA
        readonly property var look: Transitions.pageAt(root.direction, root.reduceMotion, root.front === 0, root.fraction)
        anchors.fill: parent
        offset: look.offset
        progress: look.opacity
        fadeOnly: root.reduceMotion
        visible: loaderA.item !== null
        z: root.front === 0 ? 1 : 0
        Loader { id: loaderA; anchors.fill: parent; sourceComponent: null }
    }

    PageSlide {
        id: slideB
        readonly property var look: Transitions.pageAt(root.direction, root.reduceMotion, root.front === 1, root.fraction)
        anchors.fill: parent
        offset: look.offset
        progress: look.opacity
        fadeOnly: root.reduceMotion
        visible: loaderB.item !== null
        z: root.front === 1 ? 1 : 0
        Loader { id: loaderB; anchors.fill: parent; sourceComponent: null }
    }
}
