#pragma once

#include "Platform/WindowManager.h"

namespace Testing {

/// A window manager whose trust a test sets.
class FakeWindowManager final : public Platform::WindowManager {
public:
    explicit FakeWindowManager(bool trusted = true) : m_trusted(trusted) {}

    bool isTrusted() const override { return m_trusted; }
    void setTrusted(bool trusted) { m_trusted = trusted; }

private:
    bool m_trusted;
};

} // namespace Testing
