#pragma once

#include <QObject>

/// The agent sessions and pending approvals, held for the process as Services::agents().
class AgentStore final : public QObject {
    Q_OBJECT

public:
    explicit AgentStore(QObject* parent = nullptr);
};
