# Files of Features/Agents; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  Features/Agents/HTTPRequest.h Features/Agents/HTTPRequest.cpp
  Features/Agents/HookInstaller.h Features/Agents/HookInstaller.cpp
)
