import QtQuick
import Quillmere

// The timers page as the notch's page host shows it.
TimersPage {
    timers: TimerStore
}
