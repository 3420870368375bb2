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

    bool pushesChanges() const override { return pushes; }

    /// Changes the state as a pushing source would: emits changed().
    void press(bool state)
    {
        on = state;
        emit changed();
    }

    bool on = false;
    bool pushes = false;
    int reads = 0;
};

} // namespace Testing
