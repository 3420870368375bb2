# Files of Settings; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  Settings/ControlCenterTab.h Settings/ControlCenterTab.cpp
  Settings/ControlCenterModel.h Settings/ControlCenterModel.cpp
  Settings/SettingsWindow.h Settings/SettingsWindow.cpp
  Settings/SettingsText.h Settings/SettingsText.cpp
  Settings/SettingsActions.h Settings/SettingsActions.cpp
  Settings/PlaygroundTab.h Settings/PlaygroundTab.cpp
  Settings/PlaygroundActions.h Settings/PlaygroundActions.cpp
  Settings/Feedback.h Settings/Feedback.cpp
  Settings/FeedbackActions.h Settings/FeedbackActions.cpp
)
# Where feedback goes: settings of the build.
set(QUILLMERE_FEEDBACK_ADDRESS "feedback@quillmere.app" CACHE STRING "The maker's feedback e-mail address")
set(QUILLMERE_SITE_HOST "quillmere.app" CACHE STRING "The host of the product's web site")
set(QUILLMERE_BUILD_NUMBER "1" CACHE STRING "The build number shown after the version")
set_source_files_properties(Settings/Feedback.cpp PROPERTIES COMPILE_DEFINITIONS
  "QUILLMERE_FEEDBACK_ADDRESS=\"${QUILLMERE_FEEDBACK_ADDRESS}\";QUILLMERE_SITE_HOST=\"${QUILLMERE_SITE_HOST}\";QUILLMERE_APP_VERSION=\"${PROJECT_VERSION}\";QUILLMERE_APP_BUILD=\"${QUILLMERE_BUILD_NUMBER}\"")
set_source_files_properties(Settings/PlaygroundActions.cpp PROPERTIES COMPILE_DEFINITIONS
  "QUILLMERE_SITE_HOST=\"${QUILLMERE_SITE_HOST}\";QUILLMERE_APP_VERSION=\"${PROJECT_VERSION}\"")
set_source_files_properties(Settings/SettingsStyle.qml PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
list(APPEND QM_QML
  Settings/ControlCenterView.qml
  Settings/SettingsStyle.qml
  Settings/Section.qml
  Settings/Caption.qml
  Settings/PrefSwitch.qml
  Settings/SettingsButton.qml
  Settings/GeneralTab.qml
  Settings/PermissionsTab.qml
  Settings/AgentsTab.qml
  Settings/FeedbackTab.qml
  Settings/PlaygroundTab.qml
  Settings/FeatureRow.qml
)
