#pragma once

#include "Platform/CrashReports.h"

namespace Testing {

/// Crash reports as the test sets them: `crash` is returned while it lies within 14 days
/// before the time asked about.
class FakeCrashReports final : public Platform::CrashReports {
public:
    std::optional<Platform::RecentCrash> latest(const QDateTime& now) const override
    {
        if (!crash || crash->date <= now.addSecs(-kWindowSeconds))
            return std::nullopt;
        return crash;
    }

    std::optional<Platform::RecentCrash> crash;
};

} // namespace Testing
