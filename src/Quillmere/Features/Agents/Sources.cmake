# Files of Features/Agents; paths are relative to src/Quillmere.
list(APPEND QM_SOURCES
  Features/Agents/AgentServer.h Features/Agents/AgentServer.cpp
  Features/Agents/AgentRouter.h Features/Agents/AgentRouter.cpp
  Features/Agents/AgentToken.h Features/Agents/AgentToken.cpp
  Features/Agents/AgentStore.h Features/Agents/AgentStore.cpp
  Features/Agents/HTTPRequest.h Features/Agents/HTTPRequest.cpp
  Features/Agents/HookInstaller.h Features/Agents/HookInstaller.cpp
)
list(APPEND QM_SOURCES
  Features/Agents/AgentsPageModel.h Features/Agents/AgentsPageModel.cpp
  Features/Agents/AgentIconLook.h Features/Agents/AgentIconLook.cpp
  Features/Agents/SessionRowsModel.h Features/Agents/SessionRowsModel.cpp
)
list(APPEND QM_QML
  Features/Agents/AgentsPage.qml
  Features/Agents/HostedAgentsPage.qml
  Features/Agents/AgentCard.qml
  Features/Agents/AgentIcon.qml
  Features/Agents/PhaseGlyph.qml
  Features/Agents/StepRow.qml
  Features/Agents/ApprovalRequest.qml
  Features/Agents/ApprovalDecision.qml
  Features/Agents/SessionStatus.qml
  Features/Agents/SessionList.qml
  Features/Agents/TodoList.qml
)

# Application icons of agents and their hosts.
list(APPEND QM_SOURCES
  Features/Agents/AppIcons.h Features/Agents/AppIcons.cpp
  Features/Agents/AppIconProvider.h Features/Agents/AppIconProvider.cpp
  Features/Agents/AppIconSources.h Features/Agents/AppIconSources.cpp
)

# The agent vocabulary, the agent glyph and the agent glance of the closed band.
list(APPEND QM_SOURCES
  Features/Agents/AgentPhase.h Features/Agents/AgentPhase.cpp
  Features/Agents/GlowPixels.h Features/Agents/GlowPixels.cpp
  Features/Agents/AgentGlanceModel.h Features/Agents/AgentGlanceModel.cpp
)
list(APPEND QM_QML
  Features/Agents/AgentGlance.qml
  Features/Agents/AgentStatusLine.qml
)
