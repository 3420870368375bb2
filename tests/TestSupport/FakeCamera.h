#pragma once

#include "FakeCaptureDevice.h"
#include "Platform/Camera.h"

#include <QPointer>
#include <QVideoSink>

namespace Testing {

/// A camera the test drives: light samples and interruptions are sent by the test.
class FakeCamera final : public FakeCaptureDevice<Platform::Camera> {
public:
    FakeCamera() : FakeCaptureDevice(QStringLiteral("Test Camera")) { }

    void setPreview(QVideoSink* sink) override { preview = sink; }
    /// A frame of this light was measured.
    void measure(double sample) { emit lightMeasured(sample); }

    QPointer<QVideoSink> preview;
};

} // namespace Testing
