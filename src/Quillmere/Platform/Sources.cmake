# Files of Platform; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  Platform/Clock.h Platform/Clock.cpp
  Platform/Paths.h Platform/Paths.cpp
  Platform/TextMeasurer.h Platform/TextMeasurer.cpp
  Platform/UserDefaults.h Platform/UserDefaults.cpp
  Platform/WindowManager.h Platform/WindowManager.cpp
)
# Other programs' windows: the window manager over X11 EWMH, and the coordinate spaces.
list(APPEND QM_SOURCES
  Platform/ManagedWindow.h
  Platform/X11WindowManager.cpp Platform/Xcb.h
  Platform/ScreenSpace.h Platform/ScreenSpace.cpp
)
list(APPEND QM_SOURCES
  Platform/Symbols.h Platform/Symbols.cpp
  Platform/ReduceMotion.h Platform/ReduceMotion.cpp
)
list(APPEND QM_SOURCES Platform/DesktopEntries.h Platform/DesktopEntries.cpp)
list(APPEND QM_SOURCES Platform/Launcher.h Platform/Launcher.cpp)
list(APPEND QM_SOURCES
  Platform/HapticsBackend.h Platform/HapticsBackend.cpp
  Platform/X11Window.h Platform/X11Window.cpp
  Platform/EventMonitor.h
  Platform/X11EventMonitor.h Platform/X11EventMonitor.cpp
  Platform/Screens.h Platform/Screens.cpp
)
list(APPEND QM_SOURCES
  Platform/DragPasteboard.h Platform/DragPasteboard.cpp
)
list(APPEND QM_SOURCES Platform/SoundPlayer.h Platform/SoundPlayer.cpp)
list(APPEND QM_SOURCES Platform/VideoFrame.h Platform/VideoFrame.cpp)
# The alert sounds, served from qrc:/qt/qml/Quillmere/sounds/ (made by scripts/make-sounds).
foreach(sound Tink Pop)
  set_source_files_properties(${PROJECT_SOURCE_DIR}/resources/sounds/${sound}.wav
    PROPERTIES QT_RESOURCE_ALIAS sounds/${sound}.wav)
  list(APPEND QM_RESOURCES ${PROJECT_SOURCE_DIR}/resources/sounds/${sound}.wav)
endforeach()
