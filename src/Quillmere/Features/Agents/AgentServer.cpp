#include "Features/Agents/AgentServer.h"

#include "App/Log.h"

AgentServer& AgentServer::shared()
{
    static AgentServer instance;
    return instance;
}

void AgentServer::start(int port)
{
    Log::info(QStringLiteral("AgentServer: the hook server is not built yet (port %1)").arg(port));
}
