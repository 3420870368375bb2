# Files of Features/Windows; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  Features/Windows/WindowService.h Features/Windows/WindowService.cpp
  Features/Windows/SnapTracker.h Features/Windows/SnapTracker.cpp
  Features/Windows/SnapPreviewWindow.h Features/Windows/SnapPreviewWindow.cpp
  Features/Windows/SnapPickerGeometry.h Features/Windows/SnapPickerGeometry.cpp
)
list(APPEND QM_QML
  Features/Windows/SnapPickerView.qml
  Features/Windows/WindowsPage.qml
  Features/Windows/HostedWindowsPage.qml
)
