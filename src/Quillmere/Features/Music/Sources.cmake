# Files of Features/Music; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  Features/Music/MediaKind.h
  Features/Music/DemoCover.h Features/Music/DemoCover.cpp
  Features/Music/NowPlayingSources.h Features/Music/NowPlayingSources.cpp
  Features/Music/MusicController.h Features/Music/MusicController.cpp
  Features/Music/AudioLevels.h Features/Music/AudioLevels.cpp
)
