# Files of Notch; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  Notch/NotchManager.h Notch/NotchManager.cpp
  Notch/NotchState.h Notch/NotchState.cpp
  Notch/NotchShape.h Notch/NotchShape.cpp
  Notch/NotchShapeItem.h Notch/NotchShapeItem.cpp
  Notch/NotchPanel.h Notch/NotchPanel.cpp
  Notch/Haptics.h Notch/Haptics.cpp
  Notch/SwipePager.h Notch/SwipePager.cpp
  Notch/BandWidths.h Notch/BandWidths.cpp
  Notch/ClosedActivity.h Notch/ClosedActivity.cpp
)
list(APPEND QM_SOURCES
  Notch/NotchController.h Notch/NotchController.cpp
  Notch/PageLabels.h Notch/PageLabels.cpp
)
list(APPEND QM_QML
  Notch/NotchRootView.qml
  Notch/BandView.qml
  Notch/PageHost.qml
)
