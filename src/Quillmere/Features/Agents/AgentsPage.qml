import QtQuick
import Quillmere.Design
import Quillmere.Features.Agents

// The agents page: a held permission prompt to answer, else what the agents are doing,
// else a hint on how to connect them.
Item {
    id: root

    property AgentStore agents: null
    readonly property AgentsPageModel page: model

    AgentsPageModel {
        id: model
        store: root.agents
    }

    Item {
        objectName: "approvalForm"
        anchors.fill: parent
        visible: model.form === "approval"

        AgentCard {
            id: requestCard
            width: (parent.width - 8) / 2
            height: parent.height

            ApprovalRequest {
                anchors.fill: parent
                item: model.approval
            }
        }

        AgentCard {
            x: requestCard.width + 8
            width: requestCard.width
            height: parent.height

            ApprovalDecision {
                anchors.fill: parent
                page: model
            }
        }
    }

    Item {
        objectName: "sessionsForm"
        anchors.fill: parent
        visible: model.form === "sessions"

        AgentCard {
            id: sessionCard
            width: (parent.width - 8) / 2
            height: parent.height

            SessionStatus {
                objectName: "sessionStatus"
                anchors.fill: parent
                visible: model.single
                s: model.focused
                elapsed: model.elapsed
            }

            SessionList {
                objectName: "sessionList"
                anchors.fill: parent
                visible: !model.single
                page: model
            }
        }

        AgentCard {
            x: sessionCard.width + 8
            width: sessionCard.width
            height: parent.height

            TodoList {
                objectName: "todoList"
                anchors.fill: parent
                steps: model.steps
            }
        }
    }

    EmptyState {
        objectName: "emptyForm"
        anchors.fill: parent
        visible: model.form === "empty"
        symbol: model.emptySymbol
        title: model.emptyTitle
        detail: model.emptyDetail
    }
}
