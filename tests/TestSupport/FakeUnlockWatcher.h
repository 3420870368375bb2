#pragma once

#include "Platform/UnlockWatcher.h"

namespace Testing {

/// An unlock watcher the test drives with unlock().
class FakeUnlockWatcher final : public Platform::UnlockWatcher {
public:
    void start() override { ++starts; }
    void unlock() { emit unlocked(); }

    int starts = 0;
};

} // namespace Testing
