# Files of Features/Alerts; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  Features/Alerts/NotchToast.h Features/Alerts/NotchToast.cpp
)
