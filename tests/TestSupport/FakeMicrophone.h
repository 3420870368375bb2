#pragma once

#include "FakeCaptureDevice.h"
#include "NotchCore/MirrorMeter.h"
#include "Platform/Microphone.h"

namespace Testing {

/// A microphone the test drives: readPower() gives `power` while running.
class FakeMicrophone final : public FakeCaptureDevice<Platform::Microphone> {
public:
    FakeMicrophone() : FakeCaptureDevice(QStringLiteral("Test Microphone")) { }

    double readPower() override
    {
        ++reads;
        return isRunning() ? power : NotchCore::MirrorMeter::kSilenceDb;
    }

    double power = NotchCore::MirrorMeter::kSilenceDb;
    int reads = 0;
};

} // namespace Testing
