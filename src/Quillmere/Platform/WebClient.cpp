/*
 * Looks up header fields, recognises loopback hosts, and cancels a request through the state that
 * copies of its handle share.
 */
#include "Platform/WebClient.h"

#include <QHostAddress>

namespace Platform {

QByteArray headerValue(const WebHeaders& headers, const QByteArray& name)
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

bool isLoopback(const QUrl& url)
{
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // Only literal addresses parse; no name is looked up.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

void WebHandle::cancel()
{
    if (!m_state || !m_state->active)
        return;
    // Set before abort runs, so a cancel() made from inside abort returns at the check above.
    m_state->active = false;
    if (auto abort = std::exchange(m_state->abort, nullptr))
        abort();
}

bool WebHandle::isActive() const
{
    return m_state && m_state->active;
}

} // namespace Platform
