# Files of Dev; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  Dev/DevOutput.h Dev/DevOutput.cpp
  Dev/CutoutCheck.h Dev/CutoutCheck.cpp
  Dev/MarketingShots.h Dev/MarketingShots.cpp
  Dev/FeatureDemos.h Dev/FeatureDemos.cpp
  Dev/Snapshotter.h Dev/Snapshotter.cpp
  Dev/FrameLog.h Dev/FrameLog.cpp
)
