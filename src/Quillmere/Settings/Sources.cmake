# Files of Settings; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  Settings/ControlCenterTab.h Settings/ControlCenterTab.cpp
  Settings/ControlCenterModel.h Settings/ControlCenterModel.cpp
  Settings/SettingsWindow.h Settings/SettingsWindow.cpp
)
list(APPEND QM_QML Settings/ControlCenterView.qml)
