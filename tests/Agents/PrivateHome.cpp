#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// The preferences and the log open their files on first use and keep them, so the whole
// binary runs in one throwaway home; tests that need their own files make a TempHome.
class PrivateHome final : public ::testing::Environment {
public:
    void SetUp() override
    {
        const QByteArray path = QFile::encodeName(m_dir.path());
        qputenv("HOME", path);
        qputenv("XDG_CONFIG_HOME", path + "/.config");
        qputenv("XDG_STATE_HOME", path + "/.local/state");
        qputenv("XDG_CACHE_HOME", path + "/.cache");
    }

private:
    QTemporaryDir m_dir;
};

const auto* const kRegistered = ::testing::AddGlobalTestEnvironment(new PrivateHome);

} // namespace
