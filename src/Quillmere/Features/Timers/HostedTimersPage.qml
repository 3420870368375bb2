import QtQuick
import Quillmere.Features.Timers

// The timers page as the notch's page host shows it.
TimersPage {
    timers: TimerStore
}
