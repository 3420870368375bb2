# Files of Features/Agents; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  Features/Agents/HookInstaller.h Features/Agents/HookInstaller.cpp
)
