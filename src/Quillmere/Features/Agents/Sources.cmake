# Files of Features/Agents; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  Features/Agents/AgentServer.h Features/Agents/AgentServer.cpp
  Features/Agents/AgentStore.h Features/Agents/AgentStore.cpp
  Features/Agents/HTTPRequest.h Features/Agents/HTTPRequest.cpp
  Features/Agents/HookInstaller.h Features/Agents/HookInstaller.cpp
)
