#pragma once

#include "Platform/CapsLock.h"

namespace Testing {

/// A Caps Lock the test switches; counts the reads.
class FakeCapsLock final : public Platform::CapsLock {
public:
    bool isOn() override
    {
        ++reads;
        return on;
    }

    bool on = false;
    int reads = 0;
};

} // namespace Testing
