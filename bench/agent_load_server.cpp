#include "agent_load_server.h"

#include <cstdio>

int serveAgentServer(int, char**, int)
{
    std::fprintf(stderr, "The agent server is not built yet\n");
    return 1;
}
