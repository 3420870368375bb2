#include "Features/Agents/AgentServer.h"

#include "App/Log.h"

AgentServer& AgentServer::shared()
{
    // Kept for the whole process and never destroyed, so nothing outlives the application object.
    static auto* instance = new AgentServer;
    return *instance;
}

void AgentServer::start(int port)
{
    Log::info(QStringLiteral("AgentServer: the hook server is not built yet (port %1)").arg(port));
}
