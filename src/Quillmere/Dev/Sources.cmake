# Files of Dev; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  Dev/DevOutput.h Dev/DevOutput.cpp
  Dev/CutoutCheck.h Dev/CutoutCheck.cpp
  Dev/MarketingShots.h Dev/MarketingShots.cpp
  Dev/FeatureDemos.h Dev/FeatureDemos.cpp
  Dev/Snapshotter.h Dev/Snapshotter.cpp
  Dev/FrameLog.h Dev/FrameLog.cpp
)
list(APPEND QM_SOURCES Dev/OffscreenRender.h Dev/OffscreenRender.cpp)
list(APPEND QM_QML Dev/CutoutHarness.qml Dev/ShotView.qml)
# The second sample track's cover, served from qrc:/qt/qml/Quillmere/Dev/covers/.
set_source_files_properties(${PROJECT_SOURCE_DIR}/resources/covers/paper-lanterns.png
  PROPERTIES QT_RESOURCE_ALIAS covers/paper-lanterns.png)
list(APPEND QM_RESOURCES ${PROJECT_SOURCE_DIR}/resources/covers/paper-lanterns.png)
