# Files of Notch; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  Notch/NotchManager.h Notch/NotchManager.cpp
  Notch/BandWidths.h Notch/BandWidths.cpp
  Notch/ClosedActivity.h Notch/ClosedActivity.cpp
)
