#include "Features/Windows/WindowService.h"

#include "Platform/QmlInstances.h"
#include "Platform/WindowManager.h"

WindowService::WindowService(const Platform::WindowManager& windowManager, QObject* parent)
    : QObject(parent), m_windowManager(windowManager), m_trusted(windowManager.isTrusted())
{
}

void WindowService::refreshTrust()
{
    const bool trusted = m_windowManager.isTrusted();
    if (trusted == m_trusted)
        return;
    m_trusted = trusted;
    emit trustedChanged();
}

WindowService* WindowService::create(QQmlEngine* engine, QJSEngine*)
{
    return Platform::QmlInstances::create<WindowService>(engine);
}
