#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

/// Points HOME and the XDG folders at a throwaway folder for the whole test binary, so
/// nothing a test triggers (log lines, preferences) reaches the real home.
class TempHome : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString root = m_dir.path();
        qputenv("HOME", root.toUtf8());
        qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/.config")).toUtf8());
        qputenv("XDG_STATE_HOME", (root + QStringLiteral("/.local/state")).toUtf8());
        qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/.cache")).toUtf8());
    }

private:
    QTemporaryDir m_dir;
};
