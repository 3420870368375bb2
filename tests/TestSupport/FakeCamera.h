#pragma once

#include "FakeCaptureDevice.h"
#include "Platform/Camera.h"

namespace Testing {

/// A camera the test drives: light samples and interruptions are sent by the test.
class FakeCamera final : public FakeCaptureDevice<Platform::Camera> {
public:
    FakeCamera() : FakeCaptureDevice(QStringLiteral("Test Camera")) { }

    void setPreview(Platform::CameraPreview* shown) override { preview = shown; }
    /// A frame of this light was measured.
    void measure(double sample) { emit lightMeasured(sample); }

    Platform::CameraPreview* preview = nullptr;
};

} // namespace Testing
