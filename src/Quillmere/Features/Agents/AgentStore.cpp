#include "Features/Agents/AgentStore.h"

AgentStore::AgentStore(QObject* parent) : QObject(parent) {}
