import QtQuick
import QtQuick.Controls

// A button of the settings tabs that assistive tools can press: Qt 6.4 lists a press action
// on buttons but does not click them when it is run.
Button {
    id: control
    font.pixelSize: SettingsStyle.body
    Accessible.name: text
    Accessible.onPressAction: {
        if (control.enabled)
            control.clicked()
    }
}
