#pragma once

#include "Platform/WindowManager.h"

namespace Testing {

/// A window manager whose trust a test sets. Installs itself as
/// Platform::WindowManager::instance() for its lifetime.
class FakeWindowManager final : public Platform::WindowManager {
public:
    explicit FakeWindowManager(bool trusted = true) : m_trusted(trusted) { setInstance(this); }
    ~FakeWindowManager() override { setInstance(nullptr); }

    bool isTrusted() const override { return m_trusted; }
    void setTrusted(bool trusted) { m_trusted = trusted; }

private:
    bool m_trusted;
};

} // namespace Testing
