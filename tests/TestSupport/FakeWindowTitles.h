#pragma once

#include "Platform/WindowTitles.h"

namespace Testing {

/// Top-level windows a test sets, the topmost first.
class FakeWindowTitles final : public Platform::WindowTitles {
public:
    QList<Platform::TopWindow> windows() const override { return m_windows; }
    void setWindows(const QList<Platform::TopWindow>& windows) { m_windows = windows; }

private:
    QList<Platform::TopWindow> m_windows;
};

} // namespace Testing
