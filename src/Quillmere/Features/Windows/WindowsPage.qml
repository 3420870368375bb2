import QtQuick
import QtQuick.Window
import Quillmere.Design
import Quillmere.Features.Windows

// The windows page: the frontmost windows of other programs on the notch's screen as a row
// of icons, the presets that fit their number as small diagrams (a click applies one), and
// "Dismantle", which puts every window back. Without a window manager to move windows
// through, it says so.
Item {
    id: root

    property QtObject state: null
    // The notch's controller, when the page is in a notch: later changes of the preset count
    // go through it so that the notch's width follows on the page spring.
    property var controller: null
    property WindowService win: null
    // "Open settings" on the placeholder: the settings window's permissions tab explains.
    signal settingsRequested()

    readonly property bool trusted: win !== null && win.trusted
    readonly property bool hasWindows: trusted && win.windows.length > 0
    readonly property int presetCount: trusted ? win.presets.length : 0
    property bool appeared: false
    // The screen the notch's window is on.
    function screenFrame() {
        return Qt.rect(Screen.virtualX, Screen.virtualY, Screen.width, Screen.height)
    }
    function clamped(v) { return Math.max(0, Math.min(1, v)) }

    Component.onCompleted: {
        if (win)
            win.refresh(screenFrame())
        if (state)
            state.windowPresetCount = presetCount
        syncIcons()
        appeared = true
    }
    onPresetCountChanged: {
        if (!appeared)
            return
        if (controller)
            controller.changeWindowPresetCount(presetCount)
        else if (state)
            state.windowPresetCount = presetCount
    }

    // Access comes and goes on the page spring, the list on the smooth one.
    SpringAnimator { id: trustMotion; preset: SpringAnimator.Page; target: root.trusted ? 1 : 0 }
    SpringAnimator { id: listMotion; preset: SpringAnimator.Hover; target: root.hasWindows ? 1 : 0 }

    // The icon row keeps one entry per window number, so icons that come and go fade while
    // the others slide; a window that stays is updated in place.
    ListModel { id: icons }
    Connections {
        target: root.win
        function onWindowsChanged() { root.syncIcons() }
    }
    // Icons that have faded out leave the row.
    function dropLeaving() {
        for (let i = icons.count - 1; i >= 0; --i) {
            const slot = iconRepeater.itemAt(i)
            if (icons.get(i).leaving && (!slot || slot.presence < 0.001))
                icons.remove(i)
        }
    }
    function syncIcons() {
        const list = win ? win.windows : []
        const ids = list.map(w => w.id)
        for (let i = icons.count - 1; i >= 0; --i) {
            const e = icons.get(i)
            if (e.leaving || ids.indexOf(e.windowId) >= 0)
                continue
            // Nothing shown, nothing to fade.
            if (e.icon === "")
                icons.remove(i)
            else
                icons.setProperty(i, "leaving", true)
        }
        let at = 0
        for (const w of list) {
            while (at < icons.count && icons.get(at).leaving)
                ++at
            let found = -1
            for (let k = at; k < icons.count; ++k) {
                if (!icons.get(k).leaving && icons.get(k).windowId === w.id) {
                    found = k
                    break
                }
            }
            const entry = { windowId: w.id, appName: w.appName, icon: w.icon, leaving: false }
            if (found < 0)
                icons.insert(at, entry)
            else {
                if (found !== at)
                    icons.move(found, at, 1)
                icons.set(at, entry)
            }
            ++at
        }
    }

    EmptyState {
        objectName: "locked"
        anchors.fill: parent
        opacity: root.clamped(1 - trustMotion.value)
        visible: opacity > 0.001
        symbol: "lock.shield"
        title: "Accessibility access needed"
        detail: "Needed to move & resize windows. Grant it in Privacy & Security ▸ Accessibility."
        actionTitle: "Open settings"
        onAction: {
            if (root.win)
                root.win.refreshTrust()
            root.settingsRequested()
        }
    }

    EmptyState {
        objectName: "noWindows"
        anchors.fill: parent
        opacity: root.clamped(trustMotion.value) * root.clamped(1 - listMotion.value)
        visible: opacity > 0.001
        symbol: "macwindow"
        title: "No windows on this desktop"
        detail: "Tip: drag any window up into the notch to snap it."
    }

    Column {
        objectName: "arrangement"
        anchors.centerIn: parent
        width: parent.width
        spacing: 12
        opacity: root.clamped(trustMotion.value) * root.clamped(listMotion.value)
        visible: opacity > 0.001

        Item {
            objectName: "header"
            width: parent.width
            height: 28

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                // Each icon takes 14 of the row (24, overlapping the next by 10); the last one's
                // overhang is added at the end.
                Item {
                    anchors.verticalCenter: parent.verticalCenter
                    width: strip.width + 10 * Math.min(1, strip.width / 14)
                    height: 24

                    Row {
                        id: strip
                        objectName: "icons"
                        height: 24

                        Repeater {
                            id: iconRepeater
                            model: icons

                            Item {
                                id: slot
                                required property var windowId
                                required property string appName
                                required property string icon
                                required property bool leaving
                                objectName: "icon-" + windowId
                                // A window without an icon adds nothing to the row.
                                readonly property bool shown: icon !== "" && !leaving && entered
                                // Icons that come after the page appeared grow in from nothing.
                                property bool entered: !root.appeared
                                readonly property real presence: root.clamped(presenceMotion.value)
                                width: 14 * presence
                                height: 24

                                SpringAnimator {
                                    id: presenceMotion
                                    preset: SpringAnimator.Hover
                                    target: slot.shown ? 1 : 0
                                    onRunningChanged: if (!running && slot.leaving) Qt.callLater(root.dropLeaving)
                                }
                                Component.onCompleted: entered = true

                                Rectangle {
                                    objectName: "iconTile"
                                    width: 24
                                    height: 24
                                    radius: 8
                                    color: "black"
                                    border.width: 3
                                    border.color: "black"
                                    opacity: slot.presence
                                    visible: opacity > 0.001
                                    scale: 0.8 + 0.2 * slot.presence

                                    Image {
                                        objectName: "iconImage"
                                        anchors.fill: parent
                                        anchors.margins: 3
                                        source: slot.icon
                                        sourceSize: Qt.size(48, 48)
                                        fillMode: Image.PreserveAspectFit
                                    }

                                    SurfaceToolTip {
                                        text: slot.appName
                                        shown: iconHover.containsMouse
                                    }
                                    MouseArea {
                                        id: iconHover
                                        anchors.fill: parent
                                        hoverEnabled: true
                                        acceptedButtons: Qt.NoButton
                                    }
                                }
                            }
                        }
                    }
                }

                Text {
                    objectName: "count"
                    anchors.verticalCenter: parent.verticalCenter
                    readonly property int n: root.win ? root.win.windows.length : 0
                    text: n + " window" + (n === 1 ? "" : "s") + " on this desktop"
                    textFormat: Text.PlainText
                    font.family: "Inter"
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    font.letterSpacing: -0.36
                    color: DS.N.label
                }
            }

            PressableStyle {
                objectName: "dismantle"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: dismantleText.implicitWidth + 24
                height: 28
                enabled: root.win !== null && root.win.canDismantle
                opacity: enabled ? 1 : 0.4
                toolTip: "Put every window back where it was"
                accessibleName: "Dismantle"
                onClicked: root.win.dismantle()

                Rectangle {
                    width: parent.width
                    height: 28
                    radius: 14
                    color: DS.N.destructiveFill

                    Text {
                        id: dismantleText
                        anchors.centerIn: parent
                        text: "Dismantle"
                        textFormat: Text.PlainText
                        font.family: "Inter"
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        font.letterSpacing: -0.36
                        color: DS.N.destructive
                    }
                }
            }
        }

        Rectangle {
            objectName: "presetCard"
            width: parent.width
            height: tiles.height + 32
            radius: 20
            color: DS.N.card

            Row {
                id: tiles
                x: 16
                y: 16
                spacing: 16

                Repeater {
                    model: root.win ? root.win.presets : []

                    PressableStyle {
                        id: tile
                        required property var modelData
                        required property int index
                        readonly property bool active: root.win.activePresetID === modelData.id
                        // 0 idle, 1 applied, on the smooth spring.
                        readonly property real lit: root.clamped(litMotion.value)
                        objectName: "preset-" + modelData.id
                        width: 86
                        height: 64
                        toolTip: modelData.name
                        accessibleName: modelData.name
                        onClicked: root.win.apply(modelData.id, root.screenFrame())

                        SpringAnimator { id: litMotion; preset: SpringAnimator.Hover; target: tile.active ? 1 : 0 }
                        // Tiles that come with a later change of the presets fade in on the page spring.
                        property bool entered: !root.appeared
                        SpringAnimator { id: arrival; preset: SpringAnimator.Page; target: tile.entered ? 1 : 0 }
                        Component.onCompleted: entered = true

                        Item {
                            objectName: "diagram"
                            width: 86
                            height: 64
                            opacity: root.clamped(arrival.value)

                            Rectangle {
                                objectName: "outline"
                                anchors.fill: parent
                                radius: 8
                                color: "transparent"
                                border.width: 3
                                border.color: DS.mix(DS.N.tile, "white", tile.lit)
                            }

                            Repeater {
                                model: tile.modelData.blocks

                                Rectangle {
                                    required property rect modelData
                                    required property int index
                                    readonly property var window: root.win && index < root.win.windows.length
                                                                  ? root.win.windows[index] : null
                                    objectName: "block" + index
                                    x: modelData.x
                                    y: modelData.y
                                    width: modelData.width
                                    height: modelData.height
                                    radius: 3
                                    color: DS.mix(DS.N.tile, Qt.rgba(1, 1, 1, 0.85), tile.lit)

                                    Image {
                                        anchors.centerIn: parent
                                        width: 12
                                        height: 12
                                        visible: parent.window !== null && parent.window.icon !== ""
                                        source: visible ? parent.window.icon : ""
                                        sourceSize: Qt.size(24, 24)
                                        fillMode: Image.PreserveAspectFit
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
