import QtQuick
import Quillmere.Features.Agents

// The agents page as the notch's page host shows it.
AgentsPage {
    agents: AgentStore
}
