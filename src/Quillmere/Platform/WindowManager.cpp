#include "Platform/WindowManager.h"

#include "Platform/ScreenSpace.h"

#include <cstdlib>

namespace Platform {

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

} // namespace Platform
