# Files of Notch; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  Notch/NotchState.h Notch/NotchState.cpp
  Notch/NotchShape.h Notch/NotchShape.cpp
  Notch/NotchShapeItem.h Notch/NotchShapeItem.cpp
  Notch/NotchPanel.h Notch/NotchPanel.cpp
  Notch/Haptics.h Notch/Haptics.cpp
  Notch/SwipePager.h Notch/SwipePager.cpp
  Notch/NotchManager.h Notch/NotchManager.cpp
  Notch/NotchSnapSurface.h Notch/NotchSnapSurface.cpp
  Notch/BandWidths.h Notch/BandWidths.cpp
  Notch/ClosedActivity.h Notch/ClosedActivity.cpp
)
list(APPEND QM_SOURCES
  Notch/BandPresenter.h Notch/BandPresenter.cpp
)

# The closed band's views.
list(APPEND QM_SOURCES
  Notch/BandArc.h Notch/BandArc.cpp
  Notch/CaptureThumbLoader.h Notch/CaptureThumbLoader.cpp
)
list(APPEND QM_QML
  Notch/ClosedActivityView.qml
  Notch/StateClosedBand.qml
  Notch/LevelRow.qml
  Notch/ToastSide.qml
  Notch/SymbolCell.qml
  Notch/ToastLabel.qml
  Notch/BatteryGlyph.qml
  Notch/LevelRing.qml
  Notch/UnlockGlyph.qml
  Notch/CountdownRing.qml
  Notch/LevelBar.qml
  Notch/CaptureThumb.qml
  Notch/Shake.qml
)

# The notch controller and manager, the root view, its header and the page host.
list(APPEND QM_SOURCES
  Notch/NotchController.h Notch/NotchController.cpp
  Notch/PageLabels.h Notch/PageLabels.cpp
)
list(APPEND QM_QML
  Notch/NotchRootView.qml
  Notch/OpenWarmUp.qml
  Notch/BandView.qml
  Notch/PageHost.qml
)
list(APPEND QM_SOURCES
  Notch/CutoutHits.h Notch/CutoutHits.cpp
)
list(APPEND QM_QML Notch/CutoutOutline.qml)
