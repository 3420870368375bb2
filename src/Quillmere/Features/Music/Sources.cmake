# Files of Features/Music; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  Features/Music/MediaKind.h
  Features/Music/ArtworkSearch.h Features/Music/ArtworkSearch.cpp
  Features/Music/DemoCover.h Features/Music/DemoCover.cpp
  Features/Music/NowPlayingSources.h Features/Music/NowPlayingSources.cpp
  Features/Music/MusicController.h Features/Music/MusicController.cpp
  Features/Music/AudioLevels.h Features/Music/AudioLevels.cpp
)
list(APPEND QM_SOURCES
  Features/Music/LyricsStore.h Features/Music/LyricsStore.cpp
  Features/Music/ClockTimer.h Features/Music/ClockTimer.cpp
)
set_source_files_properties(Features/Music/LyricsStore.cpp PROPERTIES COMPILE_DEFINITIONS QUILLMERE_VERSION="${PROJECT_VERSION}")
list(APPEND QM_QML
  Features/Music/MusicPage.qml
  Features/Music/HostedMusicPage.qml
  Features/Music/LyricsPanel.qml
  Features/Music/TransportButton.qml
)
# The level bars beside the title and in the closed band.
list(APPEND QM_SOURCES Features/Music/Equalizer.h Features/Music/Equalizer.cpp)
list(APPEND QM_QML Features/Music/EqualizerBars.qml)
