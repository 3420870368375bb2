import QtQuick

// The music page as the notch's page host shows it; the host is its parent.
MusicPage {
    notchState: parent ? parent.notchState : null
}
