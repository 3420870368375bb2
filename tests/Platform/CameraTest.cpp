/*
 * Checks the camera mostly without hardware. Frames of one even brightness are built in memory and
 * handed to takeFrame(), and the light measured from them comes back as a signal that the tests
 * wait for. The clock is passed in, so the limit on how often light is measured can be tested
 * without real delays. Tests that depend on whether a camera is present skip themselves where it
 * does not fit.
 */
#include "Platform/QtCamera.h"

#include "LogCount.h"

#include <QCameraDevice>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QTest>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

namespace {

using Platform::DeviceAccess;
using Platform::QtCamera;

constexpr int kWaitMs = 10000;

// A frame as the capture session hands it over: made a picture when asked.
Platform::MediaApi::Frame frameOf(const QVideoFrame& frame)
{
    // The frame is captured by value, which shares its data and keeps it alive. The conversion to
    // a picture runs where the function is called, not here.
    return [frame] { return frame.toImage(); };
}

bool cameraPresent()
{
    return !QMediaDevices::videoInputs().isEmpty();
}

// A frame of `format` whose every picture element is the same: `luma` in the luma plane and
// grey chroma for YUV formats, or (luma, luma, luma) for RGB ones.
QVideoFrame uniformFrame(QVideoFrameFormat::PixelFormat format, QSize size, quint8 luma)
{
    QVideoFrame frame(QVideoFrameFormat(size, format));
    // A frame that cannot be mapped comes back invalid, which the caller has to check.
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    for (int plane = 0; plane < frame.planeCount(); ++plane) {
        uchar* bits = frame.bits(plane);
        // The mapped size covers any padding at the ends of rows, so no byte is left unset.
        const int bytes = frame.mappedBytes(plane);
        switch (format) {
        case QVideoFrameFormat::Format_BGRA8888:
        case QVideoFrameFormat::Format_RGBX8888:
        case QVideoFrameFormat::Format_XRGB8888:
            // All bytes get the same value, so the order of the colour channels does not matter.
            std::memset(bits, luma, std::size_t(bytes));
            break;
        case QVideoFrameFormat::Format_YUYV:
            // The bytes run Y, U, Y, V: even ones are luma, and odd ones are chroma, where 128 is
            // neutral.
            for (int i = 0; i < bytes; ++i)
                bits[i] = i % 2 == 0 ? luma : 128;
            break;
        default: // planar YUV: luma first, then chroma planes
            // Fits both the two planes of NV12 and the three of YUV420P, as everything after the
            // first is chroma.
            std::memset(bits, plane == 0 ? luma : 128, std::size_t(bytes));
        }
    }
    frame.unmap();
    return frame;
}

TEST(QtCamera, WithoutACameraStartSaysNoDeviceLoggedOnce)
{
    Log log{nullptr};
    if (cameraPresent())
        GTEST_SKIP() << "this machine has a camera";
    const QString line = "Cannot show the camera because no camera is connected";
    const int before = Testing::logCount(log, line);
    QtCamera camera;
    EXPECT_TRUE(camera.devices().isEmpty());
    EXPECT_EQ(camera.access(), DeviceAccess::Unknown);
    QSignalSpy determined(&camera, &Platform::Camera::accessDetermined);

    // The second round shows that the answer is given again for each start(), while the log line
    // is not repeated.
    for (int round = 1; round <= 2; ++round) {
        camera.start();
        // Right after start() the count must still be that of the round before: the answer comes
        // later, through the event loop.
        EXPECT_TRUE(determined.size() == round - 1) << "answered inside start()";
        ASSERT_TRUE(QTest::qWaitFor([&] { return determined.size() == round; }, kWaitMs));
        EXPECT_EQ(determined.last().at(0).value<DeviceAccess>(), DeviceAccess::NoDevice);
        EXPECT_EQ(camera.access(), DeviceAccess::NoDevice);
        EXPECT_FALSE(camera.isRunning());
        camera.stop();
    }
    EXPECT_EQ(Testing::logCount(log, line), before + 1);
}

TEST(QtCamera, FramesAreMeasuredForLightOnTheMirrorThread)
{
    // Atomic because the camera may read the clock from its own thread while the test moves it on.
    std::atomic<double> now{100.0};
    QtCamera camera([&] { return now.load(); });
    QSignalSpy light(&camera, &Platform::Camera::lightMeasured);

    // Byte value 51 is a fifth of full scale; YUV frames carry it as studio-range luma 60.
    struct Case {
        QVideoFrameFormat::PixelFormat format;
        quint8 luma;
        QSize size;
    };
    // 51 / 255 is 0.2. In studio range, black is 16 and white 235, so 0.2 lies at 16 + 0.2 * 219 =
    // 59.8, rounded to 60. That rounding is one reason for the tolerance of 0.01 below.
    const Case cases[] = {
        {QVideoFrameFormat::Format_BGRA8888, 51, {1280, 720}}, {QVideoFrameFormat::Format_RGBX8888, 51, {64, 48}},
        {QVideoFrameFormat::Format_NV12, 60, {640, 480}},      {QVideoFrameFormat::Format_YUV420P, 60, {320, 240}},
        {QVideoFrameFormat::Format_YUYV, 60, {162, 90}},
    };
    for (const Case& c : cases) {
        const QVideoFrame frame = uniformFrame(c.format, c.size, c.luma);
        ASSERT_TRUE(frame.isValid()) << QVideoFrameFormat::pixelFormatToString(c.format).toStdString();
        const int before = light.size();
        // A whole second passes between cases, so none of these frames falls under the limit on
        // measuring.
        now = now + 1;
        camera.takeFrame(frameOf(frame));
        ASSERT_TRUE(QTest::qWaitFor([&] { return light.size() == before + 1; }, kWaitMs))
            << QVideoFrameFormat::pixelFormatToString(c.format).toStdString();
        EXPECT_NEAR(light.last().at(0).toDouble(), 0.2, 0.01)
            << QVideoFrameFormat::pixelFormatToString(c.format).toStdString();
    }

    // Frames closer than 0.5 s to the last measured one are not measured; frames are handled
    // in order, so the answer to the third shows the second was dropped.
    const int before = light.size();
    now = now + 1;
    camera.takeFrame(frameOf(uniformFrame(QVideoFrameFormat::Format_BGRA8888, {64, 48}, 0)));
    // Exactly 0.5 s after the measured frame is still too soon, so this white frame is dropped.
    // The next one, at 0.51 s, is measured and gives 102 / 255 = 0.4. The gap counts from the last
    // measured frame, not from the dropped one.
    now = now + 0.5;
    camera.takeFrame(frameOf(uniformFrame(QVideoFrameFormat::Format_BGRA8888, {64, 48}, 255)));
    now = now + 0.01;
    camera.takeFrame(frameOf(uniformFrame(QVideoFrameFormat::Format_BGRA8888, {64, 48}, 102)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return light.size() == before + 2; }, kWaitMs));
    // Lets events that are already queued run, so a surplus measurement would show in the count.
    QTest::qWait(0);
    EXPECT_EQ(light.size(), before + 2);
    EXPECT_NEAR(light.at(before).at(0).toDouble(), 0.0, 1e-9);
    EXPECT_NEAR(light.at(before + 1).at(0).toDouble(), 0.4, 1e-9);

    // The system keeps 15 bytes of a thread's name.
    QStringList names;
    // Linux lists each thread of the process as a folder here. A thread may end between the
    // listing and the reading, so a file that does not open is passed over.
    for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm("/proc/self/task/" + task + "/comm");
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromUtf8(comm.readAll()).trimmed();
    }
    EXPECT_TRUE(names.contains("quillmere.mirro")) << names.join(", ").toStdString();
}

TEST(QtCamera, DeviceNodes)
{
    // /dev/null stands in for a device node that can be opened.
    EXPECT_EQ(QtCamera::openNode("/dev/null").first, DeviceAccess::Granted);
    EXPECT_EQ(QtCamera::openNode("/dev/quillmere-no-such-camera").first, DeviceAccess::NoDevice);
    EXPECT_EQ(QtCamera::openNode("pipewire:42").first, DeviceAccess::Granted) << "not a node: left to the session";
}

TEST(QtCamera, WithARealCamera)
{
    if (!cameraPresent()) {
        GTEST_SKIP() << "no camera here, and none can be made: a virtual V4L2 camera needs the v4l2loopback "
                        "kernel module, which the test session cannot load";
    }
    QtCamera camera;
    QSignalSpy determined(&camera, &Platform::Camera::accessDetermined);
    QSignalSpy light(&camera, &Platform::Camera::lightMeasured);
    camera.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !determined.isEmpty(); }, kWaitMs));
    // A camera that is present but cannot be opened says nothing about this code, so the test is
    // skipped and does not fail.
    if (camera.access() != DeviceAccess::Granted)
        GTEST_SKIP() << "the camera here cannot be opened: " << Platform::toString(camera.access()).toStdString();
    EXPECT_FALSE(camera.deviceName().isEmpty());
    // Waits for a measurement, which needs real frames to come through the capture session.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !light.isEmpty(); }, kWaitMs));
    camera.stop();
    EXPECT_FALSE(camera.isRunning());
}

} // namespace
