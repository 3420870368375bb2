# Files of Shell; paths are relative to src/Quillmere. main.cpp belongs to the executable.
list(APPEND QM_SOURCES
  Shell/RawUrl.h Shell/RawUrl.cpp
  Shell/CommandLine.h Shell/CommandLine.cpp
  Shell/AppTargets.h
  Shell/Shell.h Shell/Shell.cpp
  Shell/AppDelegate.h Shell/AppDelegate.cpp
  Shell/AppBusAdaptor.h Shell/AppBusAdaptor.cpp
  Shell/SingleInstance.h Shell/SingleInstance.cpp
)

# `quillmere --version` prints the project's version.
set_source_files_properties(Shell/CommandLine.cpp PROPERTIES COMPILE_DEFINITIONS QUILLMERE_VERSION="${PROJECT_VERSION}")
