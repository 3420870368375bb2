# Files of Features/Agents; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  Features/Agents/AgentStore.h Features/Agents/AgentStore.cpp
  Features/Agents/AgentServer.h Features/Agents/AgentServer.cpp
)
