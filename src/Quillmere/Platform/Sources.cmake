# Files of Platform; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  Platform/Log.h Platform/Log.cpp
  Platform/QmlInstances.h Platform/QmlInstances.cpp
  Platform/Updates.h Platform/Updates.cpp
  Platform/Clock.h Platform/Clock.cpp
  Platform/Paths.h Platform/Paths.cpp
  Platform/FileLimit.h Platform/FileLimit.cpp
  Platform/MemoryTrim.h Platform/MemoryTrim.cpp
  Platform/TextMeasurer.h Platform/TextMeasurer.cpp
  Platform/UserDefaults.h Platform/UserDefaults.cpp
  Platform/AtomicFile.h Platform/AtomicFile.cpp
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
  Platform/BundledFonts.h Platform/BundledFonts.cpp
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
list(APPEND QM_SOURCES Platform/SoundPlayer.h Platform/SoundPlayer.cpp Platform/MediaModule.h Platform/Media.cpp)
list(APPEND QM_SOURCES Platform/Modules.h Platform/Modules.cpp Platform/VideoFrame.h Platform/VideoFrame.cpp)
# The alert sounds, served from qrc:/qt/qml/Quillmere/Platform/sounds/ (made by scripts/make-sounds).
foreach(sound Tink Pop Glass)
  set_source_files_properties(${PROJECT_SOURCE_DIR}/resources/sounds/${sound}.wav
    PROPERTIES QT_RESOURCE_ALIAS sounds/${sound}.wav)
  list(APPEND QM_RESOURCES ${PROJECT_SOURCE_DIR}/resources/sounds/${sound}.wav)
endforeach()
# Calendars: the desktop's calendar server (libecal) and iCalendar files (libical), each
# used only by its module (src/Quillmere/CMakeLists.txt). GLOBAL: the calendar server's test
# makes calendars of its own through libecal.
pkg_check_modules(ECAL REQUIRED IMPORTED_TARGET GLOBAL libecal-2.0)
pkg_check_modules(LIBICAL REQUIRED IMPORTED_TARGET GLOBAL libical)
list(APPEND QM_SOURCES
  Platform/CalendarTypes.h Platform/CalendarSource.h Platform/CalendarSource.cpp
  Platform/IcsCalendarSource.h Platform/IcsCalendarSource.cpp Platform/IcalModule.h
  Platform/EdsCalendarSource.h Platform/EdsCalendarSource.cpp Platform/CalendarModule.h
)
# As system headers, so that their own warnings stay out of our build.
function(quillmere_system_includes var)
  set(options)
  foreach(dir ${ARGN})
    list(APPEND options "-isystem${dir}")
  endforeach()
  set(${var} ${options} PARENT_SCOPE)
endfunction()
quillmere_system_includes(LIBICAL_ISYSTEM ${LIBICAL_INCLUDE_DIRS})
quillmere_system_includes(ECAL_ISYSTEM ${ECAL_INCLUDE_DIRS})
# The now-playing wire: media players, applications sending audio, window titles.
list(APPEND QM_SOURCES
  Platform/MediaPlayers.h Platform/MediaPlayers.cpp
  Platform/MprisPlayers.h Platform/MprisPlayers.cpp
  Platform/MediaApps.h Platform/MediaApps.cpp
  Platform/ProcessTree.h Platform/ProcessTree.cpp
  Platform/AudioStreams.h Platform/AudioStreams.cpp
  Platform/PulseAudioStreams.h Platform/PulseAudioStreams.cpp
  Platform/WindowTitles.h Platform/WindowTitles.cpp
  Platform/X11WindowTitles.h Platform/X11WindowTitles.cpp
)
# The system wire: power, unlock, Caps Lock, network, Bluetooth, captures, statistics,
# output volume and backlight.
list(APPEND QM_SOURCES
  Platform/PowerSource.h Platform/UPowerSource.h Platform/UPowerSource.cpp
  Platform/UnlockWatcher.h Platform/DBusUnlockWatcher.h Platform/DBusUnlockWatcher.cpp
  Platform/CapsLock.h Platform/XkbCapsLock.h Platform/XkbCapsLock.cpp
  Platform/NetworkPath.h Platform/NetworkManagerPath.h Platform/NetworkManagerPath.cpp
  Platform/BluetoothDevices.h Platform/BlueZDevices.h Platform/BlueZDevices.cpp
  Platform/CaptureFolders.h Platform/CaptureFolders.cpp
  Platform/StatsSource.h Platform/StatsSource.cpp
  Platform/OutputVolume.h Platform/PulseOutputVolume.h Platform/PulseOutputVolume.cpp
  Platform/Backlight.h Platform/SysfsBacklight.h Platform/SysfsBacklight.cpp
)
list(APPEND QM_SOURCES
  Platform/WebClient.h Platform/WebClient.cpp
  Platform/QtWebClient.h Platform/QtWebClient.cpp
  Platform/WebServices.h Platform/WebServices.cpp
)
# The desktop services: notifications, the API key store, crash reports and the settings
# application.
list(APPEND QM_SOURCES
  Platform/Notifier.h Platform/DBusNotifier.h Platform/DBusNotifier.cpp
)
list(APPEND QM_SOURCES
  Platform/SecretStore.h Platform/KeychainSecretStore.h Platform/KeychainSecretStore.cpp Platform/KeychainModule.h
  Platform/KeyFile.h Platform/KeyFile.cpp
)
# The desktop's keyring (Secret Service or KWallet), in the module quillmere-keyring.
find_package(Qt6Keychain REQUIRED)
list(APPEND QM_SOURCES
  Platform/CrashHandler.h Platform/CrashHandler.cpp
  Platform/CrashReports.h Platform/CrashReports.cpp
)
list(APPEND QM_SOURCES Platform/SettingsApp.h Platform/SettingsApp.cpp)
# The drawer's and the mirror's wire: file pictures, opening and showing files, sending to a
# device, the camera and the microphone.
list(APPEND QM_SOURCES
  Platform/FileThumbnails.h Platform/XdgFileThumbnails.h Platform/XdgFileThumbnails.cpp
  Platform/FileActions.h Platform/FileActions.cpp Platform/DesktopFileActions.h Platform/DesktopFileActions.cpp
  Platform/DeviceShare.h Platform/DeviceShare.cpp Platform/KdeConnectShare.h Platform/KdeConnectShare.cpp
  Platform/CaptureDevices.h Platform/CaptureDevices.cpp
  Platform/Camera.h Platform/QtCamera.h Platform/QtCamera.cpp
  Platform/Microphone.h Platform/QtMicrophone.h Platform/QtMicrophone.cpp
)

# Sound and speech: the process audio tap, speech output, recorded pronunciations, the
# microphone and speech recognition.
list(APPEND QM_SOURCES
  Platform/AudioTap.h Platform/AudioTap.cpp
  Platform/PulseAudioTaps.h Platform/PulseAudioTaps.cpp
  Platform/SpeechRecognizer.h
  Platform/PocketSphinxRecognizer.h Platform/PocketSphinxRecognizer.cpp Platform/PocketSphinxModule.h
  Platform/SpeechOutput.h Platform/SpeechOutput.cpp
  Platform/SpeechDispatcherOutput.h Platform/SpeechDispatcherOutput.cpp Platform/SpeechDispatcherModule.h
  Platform/QtRecordingPlayer.h Platform/QtRecordingPlayer.cpp
  Platform/VoiceInput.h Platform/VoiceInput.cpp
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
# Both in modules of their own: quillmere-recognizer and quillmere-speech.
# The status item: a StatusNotifier host's item over D-Bus, else an XEmbed tray's icon with
# our own popup menu (made on the first click).
list(APPEND QM_SOURCES
  Platform/StatusItem.h Platform/StatusItem.cpp
  Platform/StatusNotifierItem.h Platform/StatusNotifierItem.cpp Platform/StatusNotifierAdaptors.h
  Platform/XEmbedTrayIcon.h Platform/XEmbedTrayIcon.cpp Platform/TrayToolTip.h Platform/TrayToolTip.cpp
  Platform/StatusMenuPopup.h Platform/StatusMenuPopup.cpp
  Platform/SystemStatusItem.h Platform/SystemStatusItem.cpp
)
list(APPEND QM_QML Platform/StatusMenuPopup.qml)
