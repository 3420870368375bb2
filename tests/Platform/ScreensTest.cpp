#include "Platform/Screens.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

TEST(QtScreens, EveryScreenHasADisplayName)
{
    Platform::QtScreens screens;
    const QList<Platform::ScreenInfo> list = screens.screens();
    ASSERT_EQ(list.size(), QGuiApplication::screens().size());
    for (const Platform::ScreenInfo& info : list) {
        ASSERT_TRUE(info.screen);
        EXPECT_FALSE(info.displayName.isEmpty()) << info.name.toStdString();
        // Without a model from the display, the output's name is what people see.
        if (info.screen->model().isEmpty() && !info.name.isEmpty()) {
            EXPECT_EQ(info.displayName, info.name);
        }
    }
}
