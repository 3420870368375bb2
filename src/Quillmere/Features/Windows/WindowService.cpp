#include "Features/Windows/WindowService.h"

#include "Platform/WindowManager.h"

WindowService::WindowService(QObject* parent)
    : QObject(parent), m_trusted(Platform::WindowManager::instance().isTrusted())
{
}
