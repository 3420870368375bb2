# Files of Features/Alerts; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  Features/Alerts/SystemAlerts.h Features/Alerts/SystemAlerts.cpp
  Features/Alerts/AlertToasts.h Features/Alerts/AlertToasts.cpp
  Features/Alerts/LevelHUD.h Features/Alerts/LevelHUD.cpp
  Features/Alerts/CaptureWatcher.h Features/Alerts/CaptureWatcher.cpp
)
