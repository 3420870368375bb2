/*
 * Supplies the parts of WindowManager shared by its implementations: frame checks built on the
 * virtual workArea() and frame(), and a process-wide choice between an installed manager and the
 * X11 default.
 */
#include "Platform/WindowManager.h"

#include "Platform/DesktopEntries.h"
#include "Platform/ScreenSpace.h"

#include <cstdlib>

namespace Platform {

namespace {
WindowManager* g_manager = nullptr;
} // namespace

QRect WindowManager::visibleFrame(const QRect& screenFrame) const
{
    return ScreenSpace::visibleFrame(screenFrame, workArea());
}

bool WindowManager::hasFrame(WindowId id, const QRect& wanted) const
{
    const std::optional<QRect> now = frame(id);
    const auto close = [](int a, int b) { return std::abs(a - b) <= 1; };
    return now && close(now->left(), wanted.left()) && close(now->top(), wanted.top())
           && close(now->right(), wanted.right()) && close(now->bottom(), wanted.bottom());
}

WindowManager& WindowManager::instance()
{
    // Declared before x11, which holds a pointer to it, so that it is destroyed after x11.
    static const XdgDesktopEntries entries;
    static X11WindowManager x11(&entries);
    return g_manager ? *g_manager : x11;
}

void WindowManager::setInstance(WindowManager* manager)
{
    g_manager = manager;
}

} // namespace Platform
