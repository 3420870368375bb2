import QtQuick
import Quillmere

// The calendar page as the notch's page host shows it.
CalendarPage {
    cal: CalendarStore
}
