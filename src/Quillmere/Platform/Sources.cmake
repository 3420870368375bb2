# Files of Platform; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  Platform/Clock.h Platform/Clock.cpp
  Platform/Paths.h Platform/Paths.cpp
)
list(APPEND QM_SOURCES
  Platform/Symbols.h Platform/Symbols.cpp
  Platform/ReduceMotion.h Platform/ReduceMotion.cpp
)
