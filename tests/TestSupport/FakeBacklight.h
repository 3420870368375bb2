#pragma once

#include "Platform/Backlight.h"

namespace Testing {

/// A backlight the test sets; absent is a machine without one.
class FakeBacklight final : public Platform::Backlight {
public:
    void start() override { ++starts; }
    std::optional<double> brightness() override { return level; }

    void set(std::optional<double> value)
    {
        level = value;
        emit changed();
    }

    std::optional<double> level;
    int starts = 0;
};

} // namespace Testing
