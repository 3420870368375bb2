#pragma once

/// Runs the agent hook server in this process until it is signalled: starts it on a free
/// loopback port with the token found in $HOME, then writes "port N" and, whenever the
/// number of held permission prompts changes, "pending N" as lines on `reportFd`.
int serveAgentServer(int argc, char** argv, int reportFd);
