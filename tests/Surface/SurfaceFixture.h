#pragma once

#include "../Notch/FakeHaptics.h"
#include "App/Prefs.h"
#include "FakeClock.h"
#include "FakeEventMonitor.h"
#include "FakeScreens.h"

#include <gtest/gtest.h>

/// Virtual time, described screens, a driven pointer monitor and recorded haptics, with
/// the preferences the surface reads put back to their defaults around each test.
class SurfaceFixture : public ::testing::Test {
protected:
    void SetUp() override { resetPrefs(); }
    void TearDown() override { resetPrefs(); }

    static void resetPrefs()
    {
        Prefs& p = Prefs::shared();
        p.setHoverDelay(0.25);
        p.setNotchHidden(false);
        p.setShowOnAllDisplays(false);
        p.setForcedStyle(DisplayStyle::auto_);
        p.setPages(NotchPages::allCases());
        p.setHaptics(true);
    }

    static Platform::ScreenInfo plainScreen(QRect frame = {0, 0, 1920, 1080}, const QString& name = "A")
    {
        return Testing::FakeScreens::plain(name, frame);
    }

    Testing::FakeClock clock;
    Testing::FakeScreens screens;
    Testing::FakeEventMonitor monitor;
    FakeHaptics haptics;
};
