/*
 * Keeps two image sources and a size, and derives the main image and the badge from them at each
 * read.
 */
#include "Features/Agents/AgentIconLook.h"

void AgentIconLook::setAgentSource(const QString& source)
{
    if (m_agent == source)
        return;
    m_agent = source;
    emit changed();
}

void AgentIconLook::setHostSource(const QString& source)
{
    if (m_host == source)
        return;
    m_host = source;
    emit changed();
}

void AgentIconLook::setSize(double size)
{
    if (m_size == size)
        return;
    m_size = size;
    emit changed();
}

QString AgentIconLook::main(const QString& agent, const QString& host)
{
    return agent.isEmpty() ? host : agent;
}

QString AgentIconLook::badge(const QString& agent, const QString& host, double size)
{
    // With the host alone, its icon is already the main image, so no badge repeats it. Size 28
    // still gets a badge, the default 20 does not.
    return !agent.isEmpty() && !host.isEmpty() && size >= kBadgeMinimumSize ? host : QString();
}
