#pragma once

#include <QObject>

/// The loopback server of the agent hooks.
class AgentServer final : public QObject {
    Q_OBJECT

public:
    static AgentServer& shared();

    /// Starts listening on 127.0.0.1:`port`. Called once at launch.
    void start(int port);

private:
    AgentServer() = default;
};
