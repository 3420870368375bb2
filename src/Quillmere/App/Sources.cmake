# Files of App; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  App/Log.h App/Log.cpp
  App/MotionTuning.h
)
