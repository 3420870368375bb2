import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Design
import Quillmere.Features.Calendar
import Quillmere.Features.Windows
import Quillmere.Settings

// What the features need from the desktop, re-read every 1.5 s while the tab is shown.
ColumnLayout {
    id: tab
    objectName: "permissionsTab"
    spacing: 18

    LocalBox { id: hint; value: "" }
    LocalBox { id: calendarHint; value: "" }

    // The closed settings window is only hidden: the tab stays loaded behind it.
    Timer {
        objectName: "trustRecheck"
        interval: 1500
        running: tab.Window.window !== null && tab.Window.window.visible
        repeat: true
        onTriggered: SettingsActions.recheckTrust()
    }

    component PermissionRow: RowLayout {
        id: row
        property string name
        // "granted", "denied" or "unknown"
        property string status
        property string why
        property string action
        signal act()

        Layout.fillWidth: true
        spacing: 10
        Glyph {
            Layout.alignment: Qt.AlignTop
            symbol: row.status === "granted" ? "checkmark.circle.fill"
                  : row.status === "denied" ? "xmark.circle.fill" : "questionmark.circle"
            color: row.status === "granted" ? SettingsStyle.green
                 : row.status === "denied" ? SettingsStyle.red : SettingsStyle.secondary
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 2
            Text {
                text: row.name
                textFormat: Text.PlainText
                font.pixelSize: SettingsStyle.body
                font.weight: Font.Bold
                color: SettingsStyle.primary
            }
            Caption { text: row.why }
        }
        SettingsButton {
            Layout.alignment: Qt.AlignTop
            visible: row.status !== "granted" && row.action !== ""
            text: row.action
            onClicked: row.act()
        }
    }

    Section {
        title: "Required permissions"
        PermissionRow {
            objectName: "accessibility"
            name: "Accessibility"
            status: WindowService.trusted ? "granted" : "denied"
            why: "Move & resize, snapping, presets, ⌃⌃ hotkey."
            action: "Grant…"
            onAct: hint.value = "Quillmere moves other windows through the window manager. Log in to an X11 "
                               + "session (or run the program under XWayland) with a window manager that follows "
                               + "EWMH, such as Mutter, KWin, Xfwm or Openbox; this row turns green by itself."
        }
        Caption {
            objectName: "accessibilityHint"
            visible: hint.value !== "" && !WindowService.trusted
            text: hint.value
        }
        PermissionRow {
            objectName: "calendar"
            name: "Calendar"
            status: CalendarStore.hasAccess ? "granted" : "denied"
            why: "Shows upcoming events."
            action: "Grant…"
            onAct: {
                calendarHint.value = "Quillmere reads the desktop's calendars (the calendar server that GNOME "
                                   + "Calendar, Evolution and online accounts fill) or the iCalendar files listed "
                                   + "under calendarFiles in its preferences. Add a calendar there; this row turns "
                                   + "green by itself."
                CalendarStore.requestAccess()
            }
        }
        Caption {
            objectName: "calendarHint"
            visible: calendarHint.value !== "" && !CalendarStore.hasAccess
            text: calendarHint.value
        }
        PermissionRow {
            objectName: "automation"
            name: "Automation (Spotify / Music)"
            status: "unknown"
            why: "Linux has no such permission: the notch reads players over MPRIS on the session bus without asking."
            action: ""
        }
    }
    Caption {
        text: "Linux keeps no per-program grants for these: each row follows what the desktop offers right now."
    }
}
