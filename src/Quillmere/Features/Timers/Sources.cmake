# Files of Features/Timers; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  Features/Timers/NotchTimer.h
  Features/Timers/TimerStore.h Features/Timers/TimerStore.cpp
  Features/Timers/IntentBridge.h
  Features/Timers/QuillmereShortcuts.h
)
