import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Platform
import Quillmere.Base
import Quillmere.Design
import Quillmere.Features.Music
import Quillmere.Notch
import Quillmere.Settings

// Every feature's switch with buttons that make it happen at once with made-up data, through
// the same stores and notch calls as the real events. Switches are saved; demos live in the
// stores until they end by themselves or "Revert to normal" undoes them.
ColumnLayout {
    id: tab
    objectName: "playgroundTab"
    spacing: 18

    readonly property var pageNames: PageLabels.pages()

    // A row of small buttons, one per [label, action] pair.
    component ButtonRow: RowLayout {
        id: buttons
        property var actions: []
        Layout.fillWidth: true
        Repeater {
            model: buttons.actions
            delegate: SettingsButton {
                required property var modelData
                text: modelData[0]
                font.pixelSize: SettingsStyle.caption
                onClicked: modelData[1]()
            }
        }
    }

    // A segmented picker: one checkable button per [label, value] pair.
    component Segmented: RowLayout {
        id: picker
        property string label
        property var options: []
        property string current
        signal picked(string value)
        Layout.fillWidth: true
        Label {
            visible: picker.label.length > 0
            text: picker.label
            font.pixelSize: SettingsStyle.body
        }
        Repeater {
            model: picker.options
            delegate: SettingsButton {
                required property var modelData
                text: modelData[0]
                checkable: true
                checked: picker.current === modelData[1]
                font.pixelSize: SettingsStyle.caption
                Accessible.checkable: true
                Accessible.checked: checked
                onClicked: {
                    picker.picked(modelData[1])
                    checked = Qt.binding(function () { return picker.current === modelData[1] })
                }
            }
        }
    }

    // A slider with its label and value text; writes through `moved`.
    component SliderRow: RowLayout {
        id: sliderRow
        property string label
        property real from
        property real to
        property real value
        property string valueText
        signal moved(real value)
        Layout.fillWidth: true
        Label { text: sliderRow.label; font.pixelSize: SettingsStyle.body }
        Slider {
            id: slider
            objectName: sliderRow.objectName + "-slider"
            Layout.fillWidth: true
            from: sliderRow.from
            to: sliderRow.to
            value: sliderRow.value
            Accessible.name: sliderRow.label
            onMoved: {
                sliderRow.moved(value)
                value = Qt.binding(function () { return sliderRow.value })
            }
        }
        Label {
            objectName: sliderRow.objectName + "-value"
            Layout.preferredWidth: 52
            horizontalAlignment: Text.AlignRight
            text: sliderRow.valueText
            color: SettingsStyle.secondary
            font.pixelSize: SettingsStyle.body
            Accessible.role: Accessible.StaticText
            Accessible.name: sliderRow.label + ": " + text
        }
    }

    // 0: what the tab is for, and the way back.
    RowLayout {
        Layout.fillWidth: true
        Text {
            Layout.fillWidth: true
            text: "Every feature can be switched on or off here and tried without the real thing. Switches are saved; demos aren't."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: SettingsStyle.secondary
            font.pixelSize: SettingsStyle.body
        }
        SettingsButton {
            objectName: "revertToNormal"
            text: "Revert to normal"
            highlighted: true
            ToolTip.visible: hovered
            ToolTip.text: "Turn off the mock track, end demo agents, timers and meetings, close the notch and go back to Auto style"
            Accessible.description: ToolTip.text
            onClicked: PlaygroundActions.revertToNormal()
        }
    }

    Section {
        title: "Display"
        Segmented {
            label: "Notch style"
            options: [["Auto", "auto"], ["Force notch", "notch"], ["Force pill", "pill"]]
            current: Prefs.forcedStyle
            onPicked: value => Prefs.forcedStyle = value
        }
        PrefSwitch {
            text: "Hide the notch"
            value: Prefs.notchHidden
            onEdited: on => Prefs.notchHidden = on
        }
        PrefSwitch {
            text: "Show on all displays"
            value: Prefs.showOnAllDisplays
            onEdited: on => Prefs.showOnAllDisplays = on
        }
        FeatureRow {
            objectName: "showNotchArea"
            title: "Show notch area"
            value: Prefs.showNotchArea
            onEdited: on => Prefs.showNotchArea = on
            tries: [["Try", function () { PlaygroundActions.showNotchArea() }]]
        }
        Caption {
            objectName: "cutoutCaption"
            text: { Prefs.forcedStyle; Prefs.notchHidden; Prefs.showOnAllDisplays; return PlaygroundActions.cutoutCaption() }
        }
        RowLayout {
            Layout.fillWidth: true
            Repeater {
                model: Prefs.pages
                delegate: SettingsButton {
                    required property string modelData
                    objectName: "open-" + modelData
                    text: PageLabels.title(modelData)
                    font.pixelSize: SettingsStyle.caption
                    Accessible.name: "Open " + text
                    onClicked: PlaygroundActions.openPage(modelData)
                }
            }
            SettingsButton {
                objectName: "closeNotches"
                text: "Close"
                font.pixelSize: SettingsStyle.caption
                Accessible.name: "Close the notch"
                onClicked: PlaygroundActions.closeAll()
            }
        }
    }

    Section {
        title: "Pages"
        Repeater {
            model: tab.pageNames
            delegate: RowLayout {
                id: pageRow
                required property string modelData
                Layout.fillWidth: true
                Glyph { symbol: PageLabels.symbol(pageRow.modelData); color: SettingsStyle.secondary }
                PrefSwitch {
                    objectName: "pageSwitch-" + pageRow.modelData
                    text: PageLabels.title(pageRow.modelData)
                    value: Prefs.pages.indexOf(pageRow.modelData) >= 0
                    onEdited: on => Prefs.pages = SettingsText.pagesAfter(Prefs.pages, pageRow.modelData, on)
                }
            }
        }
    }

    Section {
        title: "Closed notch (live activities)"
        FeatureRow {
            title: "Agents at work, needing input, finished"
            value: Prefs.liveAgents
            onEdited: on => Prefs.liveAgents = on
            tries: [["Working", function () { PlaygroundActions.simulate("start"); PlaygroundActions.simulate("progress") }],
                    ["Needs input", function () { PlaygroundActions.simulate("notify") }],
                    ["Finished", function () { PlaygroundActions.simulate("stop") }]]
        }
        FeatureRow {
            title: "Upcoming meeting (Join / ✕)"
            value: Prefs.liveCalendar
            onEdited: on => Prefs.liveCalendar = on
            tries: [["With link", function () { PlaygroundActions.demoMeeting(true) }],
                    ["No link", function () { PlaygroundActions.demoMeeting(false) }]]
        }
        FeatureRow {
            title: "Running timer"
            value: Prefs.liveTimer
            onEdited: on => Prefs.liveTimer = on
            tries: [["10 s", function () { PlaygroundActions.tenSecondTimer() }],
                    ["Ring now", function () { PlaygroundActions.ringDemo() }],
                    ["Timer URL", function () { PlaygroundActions.timerUrl() }]]
        }
        FeatureRow {
            title: "Music playing"
            value: Prefs.liveMusic
            onEdited: on => Prefs.liveMusic = on
        }
    }

    Section {
        title: "Notices"
        Repeater {
            model: [
                ["Computer unlocked", "alertUnlock", [["Try", "unlocked"]]],
                ["Low battery (20 / 10 / 5 %)", "alertBattery", [["Try", "battery"]]],
                ["Charger connected", "alertCharging", [["Try", "charging"]]],
                ["Fully charged", "alertFullCharge", [["Try", "fullyCharged"]]],
                ["Power saver on / off", "alertLowPower", [["Try", "lowPower"]]],
                ["Bluetooth device (with its battery)", "alertBluetooth", [["AirPods", "airpods"], ["Keyboard", "keyboard"]]],
                ["Online / offline", "alertNetwork", [["Online", "online"], ["Offline", "offline"]]],
                ["Display connected / disconnected", "alertDisplay", [["Try", "display"]]],
                ["Caps Lock on / off", "alertCapsLock", [["Try", "capsLock"]]],
                ["Silent (sound muted / unmuted)", "alertSilent", [["Silent", "silent"], ["Sound on", "soundOn"]]],
            ]
            delegate: FeatureRow {
                required property var modelData
                title: modelData[0]
                value: Prefs[modelData[1]]
                onEdited: on => Prefs[modelData[1]] = on
                tries: modelData[2].map(pair => [pair[0], function () { PlaygroundActions.flash(pair[1]) }])
            }
        }
        FeatureRow {
            title: "Screenshot / recording saved"
            value: Prefs.alertCapture
            onEdited: on => Prefs.alertCapture = on
            tries: [["Try", function () { PlaygroundActions.captureDemo() }]]
        }
    }

    Section {
        title: "Timer alarm"
        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: "Timer finished: restart (same length) or ✕ to stop"
                textFormat: Text.PlainText
                color: SettingsStyle.primary
                font.pixelSize: SettingsStyle.body
            }
            SettingsButton {
                text: "Try"
                font.pixelSize: SettingsStyle.caption
                Accessible.name: "Try: Timer alarm"
                onClicked: PlaygroundActions.ringDemo()
            }
        }
    }

    Section {
        title: "Voice (assistant in the notch)"
        FeatureRow {
            title: "Read answers aloud"
            value: Prefs.voiceSpeaks
            onEdited: on => Prefs.voiceSpeaks = on
            tries: [["Ask by voice", function () { PlaygroundActions.askByVoice() }]]
        }
        Caption {
            text: "Press the mic in ⌃⌃ search (or menu bar ▸ Ask by Voice) and speak. Questions get the same answers as typed search; \"set a timer for 10 minutes\", \"pause\", \"next song\" and \"what's playing\" run straight away."
        }
    }

    Section {
        title: "Feel"
        FeatureRow {
            title: "Trackpad haptics (reaching the notch, volume/brightness limit)"
            value: Prefs.haptics
            onEdited: on => Prefs.haptics = on
            tries: [["Try", function () { PlaygroundActions.hapticsLimit() }]]
        }
        Caption {
            text: "Haptics are only felt while a finger rests on a Force Touch trackpad, so the limit tap can't be felt when you're using the keyboard keys."
        }
    }

    Section {
        title: "Updates"
        FeatureRow {
            title: "Check for updates automatically (daily)"
            value: PlaygroundActions.automaticallyChecks
            onEdited: on => PlaygroundActions.automaticallyChecks = on
            tries: [["Check now", function () { PlaygroundActions.checkForUpdates() }]]
        }
        PrefSwitch {
            text: "Download and install updates in the background"
            enabled: PlaygroundActions.automaticallyChecks
            value: PlaygroundActions.automaticallyDownloads
            onEdited: on => PlaygroundActions.automaticallyDownloads = on
        }
        Caption { text: PlaygroundActions.updatesCaption }
    }

    Section {
        title: "Feedback"
        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: "Send feedback (Settings ▸ Feedback, or the menu-bar pill)"
                textFormat: Text.PlainText
                color: SettingsStyle.primary
                font.pixelSize: SettingsStyle.body
            }
            SettingsButton {
                text: "Open"
                font.pixelSize: SettingsStyle.caption
                Accessible.name: "Open the feedback tab"
                onClicked: PlaygroundActions.openFeedbackTab()
            }
            SettingsButton {
                text: "Preview diagnostics"
                font.pixelSize: SettingsStyle.caption
                onClicked: {
                    diagnostics.text = FeedbackActions.diagnostics()
                    diagnostics.open()
                }
            }
        }
        Dialog {
            id: diagnostics
            property alias text: diagnosticsText.text
            objectName: "diagnosticsPreview"
            title: "Diagnostics sent with feedback"
            modal: true
            standardButtons: Dialog.Ok
            parent: Overlay.overlay
            anchors.centerIn: parent
            width: Math.min(520, parent ? parent.width - 40 : 520)
            Label {
                id: diagnosticsText
                width: parent.width
                wrapMode: Text.Wrap
                font.pixelSize: SettingsStyle.caption
            }
        }
    }

    Section {
        title: "Motion & swiping"
        SliderRow {
            objectName: "swipeSensitivity"
            label: "Swipe sensitivity"
            from: 40; to: 200
            value: 240 - Prefs.swipeDistance
            valueText: PlaygroundActions.swipeLabel(Prefs.swipeDistance)
            onMoved: value => Prefs.swipeDistance = 240 - value
        }
        SliderRow {
            objectName: "swipeHold"
            label: "Pause after a page flip"
            from: 0; to: 0.5
            value: Prefs.swipeHold
            valueText: Prefs.swipeHold.toFixed(2) + " s"
            onMoved: value => Prefs.swipeHold = value
        }
        FeatureRow {
            title: "Reverse swipe direction"
            value: Prefs.reverseSwipe
            onEdited: on => Prefs.reverseSwipe = on
            tries: [["Open the notch", function () { PlaygroundActions.openNotch() }]]
        }
        SliderRow {
            objectName: "motionSpeed"
            label: "Animation speed"
            from: 0.5; to: 1.6
            value: Prefs.motionSpeed
            valueText: Prefs.motionSpeed.toFixed(1) + "×"
            onMoved: value => Prefs.motionSpeed = value
        }
        SliderRow {
            objectName: "motionBounce"
            label: "Bounciness"
            from: 0; to: 1
            value: Prefs.motionBounce
            valueText: PlaygroundActions.bounceName(Prefs.motionBounce)
            onMoved: value => Prefs.motionBounce = value
        }
        RowLayout {
            Layout.fillWidth: true
            SettingsButton {
                text: "Try: open and close the notch"
                font.pixelSize: SettingsStyle.caption
                onClicked: PlaygroundActions.openAndClose()
            }
            SettingsButton {
                text: "Try: a notice"
                font.pixelSize: SettingsStyle.caption
                onClicked: PlaygroundActions.flash("unlocked")
            }
            Item { Layout.fillWidth: true }
            SettingsButton {
                objectName: "resetMotion"
                text: "Reset to defaults"
                font.pixelSize: SettingsStyle.caption
                onClicked: PlaygroundActions.resetMotion()
            }
        }
        Caption {
            text: "Swipe sideways on the open notch with two fingers to change page. Reduce Motion in the accessibility settings overrides speed and bounciness with short fades."
        }
    }

    Section {
        title: "Volume & brightness"
        Segmented {
            label: "Style"
            options: [["Compact (beside the camera)", "compact"], ["Panel (full-width bar)", "panel"]]
            current: Prefs.hudStyle
            onPicked: value => Prefs.hudStyle = value
        }
        FeatureRow {
            title: "Volume level when it changes"
            value: Prefs.hudVolume
            onEdited: on => Prefs.hudVolume = on
            tries: [["50 %", function () { PlaygroundActions.flash("volume") }],
                    ["At max", function () { PlaygroundActions.atLimit("volume") }]]
        }
        FeatureRow {
            title: "Brightness level on the brightness keys"
            value: Prefs.hudBrightness
            onEdited: on => Prefs.hudBrightness = on
            tries: [["30 %", function () { PlaygroundActions.flash("brightness") }],
                    ["At max", function () { PlaygroundActions.atLimit("brightness") }]]
        }
        Caption {
            text: "Pressing up at 100 % (or down at 0 %) nudges the notch. The keys need Accessibility access; the desktop may still show its own indicator too."
        }
    }

    Section {
        title: "Music"
        RowLayout {
            Layout.fillWidth: true
            PrefSwitch {
                Layout.fillWidth: false
                text: "Mock now-playing"
                value: MusicController.mockEnabled
                onEdited: on => MusicController.mockEnabled = on
            }
            Segmented {
                Layout.fillWidth: false
                Layout.preferredWidth: 220
                options: [["Song", "music"], ["Video", "video"], ["Film", "movie"]]
                current: PlaygroundActions.mockKind
                onPicked: value => PlaygroundActions.mockKind = value
            }
            Item { Layout.fillWidth: true }
            SettingsButton {
                text: "Lyrics"
                font.pixelSize: SettingsStyle.caption
                Accessible.name: "Lyrics demo"
                onClicked: PlaygroundActions.lyricsDemo()
            }
        }
        Caption {
            text: "Real sources: every media player that shows itself to the desktop, and video sites in the browser by their window title."
        }
        PrefSwitch {
            text: "Artwork glow behind the player"
            value: Prefs.musicGlow
            onEdited: on => Prefs.musicGlow = on
        }
        PrefSwitch {
            text: "Colour the artist name and level bars from the artwork"
            value: Prefs.musicTint
            onEdited: on => Prefs.musicTint = on
        }
        PrefSwitch {
            text: "Level bars follow the music"
            value: Prefs.audioReactive
            onEdited: on => Prefs.audioReactive = on
        }
        Caption {
            objectName: "nowShowing"
            font.family: "monospace"
            text: PlaygroundActions.nowShowing(MusicController.sourceName, MusicController.title, MusicController.isPlaying)
        }
    }

    Section {
        title: "Agents"
        PrefSwitch {
            text: "Open the notch when an agent needs approval"
            value: Prefs.agentAutoOpen
            onEdited: on => Prefs.agentAutoOpen = on
        }
        ButtonRow {
            actions: [["Prompt submitted", function () { PlaygroundActions.simulate("start") }],
                      ["Todo progress", function () { PlaygroundActions.simulate("progress") }],
                      ["Permission request", function () { PlaygroundActions.simulate("permission") }],
                      ["Needs input", function () { PlaygroundActions.simulate("notify") }],
                      ["Finished", function () { PlaygroundActions.simulate("stop") }]]
        }
        ButtonRow {
            actions: [["Send a real request through the HTTP server", function () { PlaygroundActions.selfTest() }]]
        }
    }

    Section {
        title: "Search, windows"
        FeatureRow {
            title: "⌃⌃ quick search"
            value: Prefs.quickSearchEnabled
            onEdited: on => Prefs.quickSearchEnabled = on
            tries: [["Open", function () { PlaygroundActions.showSearch() }],
                    ["Answer", function () { PlaygroundActions.tryQuery("largest mountain in africa") }],
                    ["Maths", function () { PlaygroundActions.tryQuery("15% of 240") }],
                    ["Convert", function () { PlaygroundActions.tryQuery("50 usd to ngn") }],
                    ["Translate", function () { PlaygroundActions.tryQuery("potato in spanish") }]]
        }
        FeatureRow {
            title: "Drag a window into the notch to snap it"
            value: Prefs.snapEnabled
            onEdited: on => Prefs.snapEnabled = on
            tries: [["Demo", function () { PlaygroundActions.snapDemo() }]]
        }
        ButtonRow {
            actions: [["Snapshot all pages", function () { PlaygroundActions.snapshotAll() }]]
        }
    }

    Section {
        title: "Coming later"
        Repeater {
            model: ["Daily planner: reminders and today's tasks"]
            delegate: RowLayout {
                required property string modelData
                Glyph { symbol: "circle.dashed"; color: SettingsStyle.secondary }
                Text {
                    text: parent.modelData
                    textFormat: Text.PlainText
                    color: SettingsStyle.secondary
                    font.pixelSize: SettingsStyle.body
                }
            }
        }
    }

    Section {
        title: "Console"
        ListView {
            id: logList
            objectName: "console"
            Layout.fillWidth: true
            Layout.preferredHeight: 160
            clip: true
            spacing: 2
            model: Log.lines
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
            delegate: TextEdit {
                required property string modelData
                width: ListView.view.width
                text: modelData
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font.family: "monospace"
                font.pixelSize: SettingsStyle.caption
                color: SettingsStyle.primary
            }
            // Follows the running count of lines, not the list's length: once the list is
            // full its length stays the same while new lines keep coming.
            readonly property real taken: Log.total
            onTakenChanged: Qt.callLater(() => logList.positionViewAtIndex(logList.count - 1, ListView.End))
        }
    }
}
