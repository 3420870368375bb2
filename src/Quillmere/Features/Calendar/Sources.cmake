# Files of Features/Calendar; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  Features/Calendar/CalendarItem.h Features/Calendar/CalendarItem.cpp
  Features/Calendar/EventText.h Features/Calendar/EventText.cpp
  Features/Calendar/CalendarStore.h Features/Calendar/CalendarStore.cpp
)
list(APPEND QM_QML
  Features/Calendar/EventLabel.qml
  Features/Calendar/EventGlance.qml
  Features/Calendar/CalendarPage.qml
  Features/Calendar/HostedCalendarPage.qml
)
