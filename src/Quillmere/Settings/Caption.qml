import QtQuick
import QtQuick.Layouts

// A caption line of a settings tab: small, secondary, wrapped to the panel's width.
Text {
    Layout.fillWidth: true
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    font.pixelSize: SettingsStyle.caption
    color: SettingsStyle.secondary
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
