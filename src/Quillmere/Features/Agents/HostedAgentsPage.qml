import QtQuick
import Quillmere

// The agents page as the notch's page host shows it.
AgentsPage {
    agents: AgentStore
}
