/*
 * Reads brightness from a made-up sysfs tree in a temporary folder. The helpers write the small
 * text files a backlight driver exposes, and the tests then check which device is chosen, which of
 * its files gives the value, and that a change by someone else is announced. The last test checks
 * that a missing backlight is logged once however often start() is called.
 */
#include "Platform/SysfsBacklight.h"

#include "LogCount.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Platform::SysfsBacklight;

// Truncating matters when a shorter value replaces a longer one. The file is closed on return, so
// the text is on disk before the next check.
void write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// Passing false for actual leaves actual_brightness out, as for a driver that does not report it.
void device(const QString& dir, const char* type, int max, int value, bool actual = true)
{
    write(dir + "/type", type);
    write(dir + "/max_brightness", QByteArray::number(max) + "\n");
    write(dir + "/brightness", QByteArray::number(value) + "\n");
    if (actual)
        write(dir + "/actual_brightness", QByteArray::number(value) + "\n");
}

TEST(SysfsBacklight, PrefersFirmwareThenPlatformThenRawAndFollowsWrites)
{
    QTemporaryDir root;
    // Sorted by name the raw driver comes first; the firmware interface must still win.
    device(root.path() + "/amdgpu_bl0", "raw", 255, 255);
    // 40 of 100 gives the 0.4 expected below, read from brightness because there is no
    // actual_brightness here.
    device(root.path() + "/acpi_video0", "firmware", 100, 40, false);
    // A maximum of 0 leaves nothing to divide by, so this device has no usable brightness.
    device(root.path() + "/empty", "platform", 0, 0);
    SysfsBacklight backlight(root.path());
    QSignalSpy changed(&backlight, &Platform::Backlight::changed);
    backlight.start();
    EXPECT_EQ(backlight.device(), root.path() + "/acpi_video0");
    EXPECT_DOUBLE_EQ(backlight.brightness().value(), 0.4);

    // Another program sets it: announced, and the next read sees it.
    write(root.path() + "/acpi_video0/brightness", "0\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !changed.isEmpty(); }, 5000));
    EXPECT_DOUBLE_EQ(backlight.brightness().value(), 0.0);

    // The hardware's own value is read where the driver reports it.
    QTemporaryDir other;
    device(other.path() + "/intel_backlight", "raw", 1000, 1000);
    // 999 here against 1000 in brightness shows which file was read: 0.999 and not 1.0.
    write(other.path() + "/intel_backlight/actual_brightness", "999\n");
    SysfsBacklight intel(other.path());
    intel.start();
    EXPECT_DOUBLE_EQ(intel.brightness().value(), 0.999);
    // Text that is not a number makes the reader fall back to brightness, where 250 of 1000 gives
    // 0.25.
    write(other.path() + "/intel_backlight/actual_brightness", "garbage\n");
    write(other.path() + "/intel_backlight/brightness", "250\n");
    EXPECT_DOUBLE_EQ(intel.brightness().value(), 0.25);
}

TEST(SysfsBacklight, NoBacklightIsSaidOnce)
{
    QTemporaryDir root;
    // Counted relative to what is already logged, since other tests in the same process may have
    // caused the same line.
    const int before = Testing::logCount("Cannot show the brightness because no backlight is present");
    SysfsBacklight none(root.path() + "/missing");
    none.start();
    none.start();
    EXPECT_FALSE(none.brightness());
    EXPECT_EQ(Testing::logCount("Cannot show the brightness because no backlight is present"), before + 1);
}

} // namespace
