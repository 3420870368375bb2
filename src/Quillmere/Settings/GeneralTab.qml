import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Base
import Quillmere.Design
import Quillmere.Features.Search
import Quillmere.Notch
import Quillmere.Settings

// The everyday preferences. Every control writes its preference at once; nothing to save.
ColumnLayout {
    id: tab
    objectName: "generalTab"
    spacing: 18

    // The key rows say whether a key is saved; search reads that only when first needed.
    Component.onCompleted: QuickSearch.readKeys()

    Section {
        title: "Updates"
        RowLayout {
            Layout.fillWidth: true
            PrefSwitch {
                objectName: "autoInstall"
                text: "Install updates automatically when you're online"
                value: SettingsActions.autoInstall
                onEdited: on => SettingsActions.autoInstall = on
            }
            SettingsButton {
                text: "Check now"
                font.pixelSize: SettingsStyle.caption
                onClicked: SettingsActions.checkForUpdates()
            }
        }
        Caption { objectName: "updatesCaption"; text: SettingsActions.updatesCaption }
    }

    Section {
        title: "Notch"
        PrefSwitch {
            objectName: "notchHidden"
            text: "Hide the notch (also in the menu bar menu)"
            value: Prefs.notchHidden
            onEdited: on => Prefs.notchHidden = on
        }
        PrefSwitch {
            objectName: "showOnAllDisplays"
            text: "Show on all displays (pill on displays without a notch)"
            value: Prefs.showOnAllDisplays
            onEdited: on => Prefs.showOnAllDisplays = on
        }
        RowLayout {
            Layout.fillWidth: true
            Label { text: "Hover delay"; font.pixelSize: SettingsStyle.body }
            Slider {
                id: hover
                objectName: "hoverDelay"
                Layout.fillWidth: true
                from: 0; to: 0.6
                value: Prefs.hoverDelay
                Accessible.name: "Hover delay"
                onMoved: {
                    Prefs.hoverDelay = value
                    value = Qt.binding(function () { return Prefs.hoverDelay })
                }
            }
            Label {
                objectName: "hoverLabel"
                Layout.preferredWidth: 60
                text: SettingsText.hoverLabel(Prefs.hoverDelay)
                font.pixelSize: SettingsStyle.body
            }
        }
    }

    Section {
        title: "Pages (swipe left/right in the notch)"
        Repeater {
            model: PageLabels.pages()
            delegate: RowLayout {
                id: pageRow
                required property string modelData
                Layout.fillWidth: true
                Glyph {
                    symbol: PageLabels.symbol(pageRow.modelData)
                    color: SettingsStyle.secondary
                }
                PrefSwitch {
                    objectName: "page-" + pageRow.modelData
                    text: PageLabels.title(pageRow.modelData)
                    value: Prefs.pages.indexOf(pageRow.modelData) >= 0
                    onEdited: on => Prefs.pages = SettingsText.pagesAfter(Prefs.pages, pageRow.modelData, on)
                }
            }
        }
    }

    Section {
        title: "Windows"
        PrefSwitch {
            objectName: "snapEnabled"
            text: "Drag a window into the notch to snap it"
            value: Prefs.snapEnabled
            onEdited: on => Prefs.snapEnabled = on
        }
        RowLayout {
            Layout.fillWidth: true
            Label { text: "Gap between windows"; font.pixelSize: SettingsStyle.body }
            Slider {
                objectName: "windowGap"
                Layout.fillWidth: true
                from: 0; to: 24; stepSize: 2
                snapMode: Slider.SnapAlways
                value: Prefs.windowGap
                Accessible.name: "Gap between windows"
                onMoved: {
                    Prefs.windowGap = value
                    value = Qt.binding(function () { return Prefs.windowGap })
                }
            }
            Label {
                objectName: "gapLabel"
                Layout.preferredWidth: 44
                text: SettingsText.gapLabel(Prefs.windowGap)
                font.pixelSize: SettingsStyle.body
            }
        }
    }

    Section {
        title: "Quick search"
        PrefSwitch {
            objectName: "quickSearchEnabled"
            text: "Double-tap Control (⌃⌃) to search from the notch"
            value: Prefs.quickSearchEnabled
            onEdited: on => Prefs.quickSearchEnabled = on
        }
        Caption {
            text: "Maths, unit and currency conversions, translations and dictionary words work without any key. "
                  + "For written answers, add a free Tavily key (app.tavily.com, 1,000 searches a month). Gemini is "
                  + "optional, used only when there's no Tavily key or Tavily can't answer. Keys are saved privately "
                  + "on this computer and only sent with your query."
        }
        // Typed keys live only in the fields while the tab is shown; a saved key is never shown.
        RowLayout {
            Layout.fillWidth: true
            TextField {
                id: tavilyField
                objectName: "tavilyKey"
                Layout.fillWidth: true
                echoMode: TextInput.Password
                placeholderText: QuickSearch.hasTavilyKey ? "Tavily key saved \u2014 paste to replace"
                                                          : "Tavily API key (tvly-\u2026)"
            }
            SettingsButton {
                objectName: "tavilySave"
                text: "Save"
                enabled: tavilyField.text.length > 0
                onClicked: {
                    QuickSearch.setTavilyKey(tavilyField.text)
                    tavilyField.text = ""
                }
            }
            SettingsButton {
                objectName: "tavilyRemove"
                text: "Remove"
                visible: QuickSearch.hasTavilyKey
                onClicked: QuickSearch.setTavilyKey("")
            }
        }
        RowLayout {
            Layout.fillWidth: true
            TextField {
                id: geminiField
                objectName: "geminiKey"
                Layout.fillWidth: true
                echoMode: TextInput.Password
                placeholderText: QuickSearch.hasGeminiKey ? "Gemini key saved \u2014 paste to replace"
                                                          : "Gemini API key (optional)"
            }
            SettingsButton {
                objectName: "geminiSave"
                text: "Save"
                enabled: geminiField.text.length > 0
                onClicked: {
                    QuickSearch.setKey(geminiField.text)
                    geminiField.text = ""
                }
            }
            SettingsButton {
                objectName: "geminiRemove"
                text: "Remove"
                visible: QuickSearch.hasGeminiKey
                onClicked: QuickSearch.setKey("")
            }
        }
        Caption {
            objectName: "keyMessage"
            visible: text.length > 0
            text: QuickSearch.keyMessage
        }
        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: "Model (auto picks the newest one your key can use)"
                font.pixelSize: SettingsStyle.body
                elide: Text.ElideRight
            }
            TextField {
                objectName: "searchModel"
                Layout.preferredWidth: 220
                placeholderText: "auto"
                text: Prefs.searchModel
                Accessible.name: "Model"
                onTextEdited: Prefs.searchModel = text
            }
        }
    }

    Section {
        title: "Notices (drop out of the closed notch, then go away)"
        PrefSwitch {
            objectName: "alertUnlock"
            text: "Computer unlocked"
            value: Prefs.alertUnlock
            onEdited: on => Prefs.alertUnlock = on
        }
        PrefSwitch {
            objectName: "alertBattery"
            text: "Low battery (at 20 %, 10 % and 5 %)"
            value: Prefs.alertBattery
            onEdited: on => Prefs.alertBattery = on
        }
        PrefSwitch {
            objectName: "alertCharging"
            text: "Charger connected"
            value: Prefs.alertCharging
            onEdited: on => Prefs.alertCharging = on
        }
        PrefSwitch {
            objectName: "alertBluetooth"
            text: "Bluetooth device connected / disconnected (with its battery)"
            value: Prefs.alertBluetooth
            onEdited: on => Prefs.alertBluetooth = on
        }
        PrefSwitch {
            objectName: "alertCapsLock"
            text: "Caps Lock on / off"
            value: Prefs.alertCapsLock
            onEdited: on => Prefs.alertCapsLock = on
        }
        RowLayout {
            Repeater {
                model: [["Unlock", "unlock"], ["Low battery", "battery"], ["Charging", "charging"],
                        ["AirPods", "bluetooth"], ["Caps Lock", "capsLock"]]
                delegate: Button {
                    required property var modelData
                    objectName: "sample-" + modelData[1]
                    text: modelData[0]
                    font.pixelSize: SettingsStyle.caption
                    onClicked: SettingsActions.flashSample(modelData[1])
                }
            }
        }
    }

    Section {
        title: "Music"
        PrefSwitch {
            objectName: "musicGlow"
            text: "Artwork glow behind the player"
            value: Prefs.musicGlow
            onEdited: on => Prefs.musicGlow = on
        }
        PrefSwitch {
            objectName: "musicTint"
            text: "Colour the artist name and level bars from the artwork"
            value: Prefs.musicTint
            onEdited: on => Prefs.musicTint = on
        }
        PrefSwitch {
            objectName: "audioReactive"
            text: "Level bars follow the music (asks for audio-capture access once)"
            value: Prefs.audioReactive
            onEdited: on => Prefs.audioReactive = on
        }
    }
}
