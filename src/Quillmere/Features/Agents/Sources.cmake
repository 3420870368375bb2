# Files of Features/Agents; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  Features/Agents/AgentServer.h Features/Agents/AgentServer.cpp
  Features/Agents/AgentStore.h Features/Agents/AgentStore.cpp
  Features/Agents/HTTPRequest.h Features/Agents/HTTPRequest.cpp
  Features/Agents/HookInstaller.h Features/Agents/HookInstaller.cpp
)

# Application icons of agents and their hosts.
list(APPEND QM_SOURCES
  Features/Agents/AppIcons.h Features/Agents/AppIcons.cpp
  Features/Agents/AppIconProvider.h Features/Agents/AppIconProvider.cpp
  Features/Agents/AppIconSources.h Features/Agents/AppIconSources.cpp
)
