# Files of Platform; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  Platform/Clock.h Platform/Clock.cpp
  Platform/Paths.h Platform/Paths.cpp
  Platform/TextMeasurer.h Platform/TextMeasurer.cpp
  Platform/UserDefaults.h Platform/UserDefaults.cpp
  Platform/WindowManager.h Platform/WindowManager.cpp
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
list(APPEND QM_SOURCES
  Platform/WebClient.h Platform/WebClient.cpp
  Platform/QtWebClient.h Platform/QtWebClient.cpp
  Platform/WebServices.h Platform/WebServices.cpp
)

# Sound and speech: the process audio tap, speech output, recorded pronunciations, the
# microphone and speech recognition.
list(APPEND QM_SOURCES
  Platform/AudioTap.h Platform/AudioTap.cpp
  Platform/PulseAudioTaps.h Platform/PulseAudioTaps.cpp
  Platform/SpeechRecognizer.h
  Platform/PocketSphinxRecognizer.h Platform/PocketSphinxRecognizer.cpp
  Platform/SpeechOutput.h Platform/SpeechOutput.cpp
  Platform/SpeechDispatcherOutput.h Platform/SpeechDispatcherOutput.cpp
  Platform/QtRecordingPlayer.h Platform/QtRecordingPlayer.cpp
  Platform/Microphone.h Platform/Microphone.cpp
)
pkg_check_modules(SPEECHD REQUIRED IMPORTED_TARGET speech-dispatcher)
# Debian's pocketsphinx.pc names an include folder the package does not ship, so the
# folders that exist and the libraries are named here.
find_path(QM_POCKETSPHINX_INCLUDE pocketsphinx.h PATH_SUFFIXES pocketsphinx REQUIRED)
find_path(QM_SPHINXBASE_INCLUDE sphinxbase/err.h
  PATH_SUFFIXES ${CMAKE_LIBRARY_ARCHITECTURE} REQUIRED)
find_library(QM_POCKETSPHINX_LIBRARY pocketsphinx REQUIRED)
find_library(QM_SPHINXBASE_LIBRARY sphinxbase REQUIRED)
if(NOT TARGET Quillmere::PocketSphinx)
  add_library(Quillmere::PocketSphinx INTERFACE IMPORTED)
  set_target_properties(Quillmere::PocketSphinx PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${QM_POCKETSPHINX_INCLUDE};${QM_SPHINXBASE_INCLUDE};${QM_SPHINXBASE_INCLUDE}/sphinxbase"
    INTERFACE_LINK_LIBRARIES "${QM_POCKETSPHINX_LIBRARY};${QM_SPHINXBASE_LIBRARY}")
endif()
# The application library is made after every room has listed its files.
cmake_language(DEFER CALL target_link_libraries quillmere_lib PRIVATE Quillmere::PocketSphinx PkgConfig::SPEECHD)
