/*
 * Checks that without X11 two Caps Lock queries both answer off and log the reason once.
 */
#include "Platform/XkbCapsLock.h"

#include "LogCount.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

TEST(XkbCapsLock, OffWithoutX11AndSaidOnce)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        GTEST_SKIP() << "runs without X11";
    // Counted beforehand, so lines logged earlier do not matter.
    const int before = Testing::logCount("Cannot read Caps Lock because the display is not X11");
    Platform::XkbCapsLock caps;
    EXPECT_FALSE(caps.isOn());
    EXPECT_FALSE(caps.isOn());
    EXPECT_EQ(Testing::logCount("Cannot read Caps Lock because the display is not X11"), before + 1);
}
