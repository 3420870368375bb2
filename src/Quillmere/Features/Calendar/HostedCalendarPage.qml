import QtQuick
import Quillmere.Features.Calendar

// The calendar page as the notch's page host shows it.
CalendarPage {
    cal: CalendarStore
}
