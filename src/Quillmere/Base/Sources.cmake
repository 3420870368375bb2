# Files of Base; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  Base/MotionTuning.h
  Base/NotchPage.h Base/NotchPage.cpp
  Base/DisplayStyle.h Base/DisplayStyle.cpp
  Base/Prefs.h Base/Prefs.cpp
  Base/NotchToast.h Base/NotchToast.cpp
)
