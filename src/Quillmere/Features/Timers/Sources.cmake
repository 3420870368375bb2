# Files of Features/Timers; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  Features/Timers/NotchTimer.h
  Features/Timers/TimerStore.h Features/Timers/TimerStore.cpp
  Features/Timers/IntentBridge.h
  Features/Timers/TimerIntents.h Features/Timers/TimerIntents.cpp
  Features/Timers/QuillmereShortcuts.h
  Features/Timers/TimersPageModel.h Features/Timers/TimersPageModel.cpp
  Features/Timers/TimerSetupModel.h Features/Timers/TimerSetupModel.cpp
)
list(APPEND QM_QML
  Features/Timers/TimersPage.qml
  Features/Timers/HostedTimersPage.qml
  Features/Timers/TimerSetup.qml
  Features/Timers/PresetBar.qml
  Features/Timers/RunningTimer.qml
  Features/Timers/RingingTimer.qml
)
