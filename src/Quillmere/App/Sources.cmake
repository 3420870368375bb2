# Files of App; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  App/Log.h App/Log.cpp
  App/MotionTuning.h
  App/NotchPage.h App/NotchPage.cpp
  App/DisplayStyle.h App/DisplayStyle.cpp
  App/Prefs.h App/Prefs.cpp
  App/LocalBox.h App/LocalBox.cpp
)
