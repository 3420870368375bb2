#include "Features/Windows/WindowService.h"

#include "Platform/QmlInstances.h"
#include "Platform/WindowManager.h"

WindowService::WindowService(const Platform::WindowManager& windowManager, QObject* parent)
    : QObject(parent), m_trusted(windowManager.isTrusted())
{
}

WindowService* WindowService::create(QQmlEngine* engine, QJSEngine*)
{
    return Platform::QmlInstances::create<WindowService>(engine);
}
