/*
 * Checks the folders that Paths derives from HOME and the XDG variables, and the permissions of
 * those it creates. Each test sets the environment through EnvGuard, which must outlive the calls
 * it is meant to influence.
 */
#include "Platform/Paths.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

namespace {
// Sets or unsets a variable for one scope and puts the former state back. The old value is read in
// the initialisers, before the body changes it, and had keeps an unset variable apart from an
// empty one.
struct EnvGuard {
    QByteArray name, old;
    bool had;
    EnvGuard(const char* n, const QByteArray& value) : name(n), old(qgetenv(n)), had(qEnvironmentVariableIsSet(n))
    {
        // A null array means unset; an empty but non-null one would set the variable to an empty
        // value.
        if (value.isNull())
            qunsetenv(n);
        else
            qputenv(n, value);
    }
    ~EnvGuard()
    {
        if (had)
            qputenv(name, old);
        else
            qunsetenv(name);
    }
};
} // namespace

TEST(Paths, FollowHomeAndXdgVariables)
{
    EnvGuard home("HOME", "/home/someone");
    EnvGuard config("XDG_CONFIG_HOME", QByteArray());
    // A relative path does not count, so the state folder falls back to the one under HOME.
    EnvGuard state("XDG_STATE_HOME", "relative/ignored");
    EnvGuard cache("XDG_CACHE_HOME", "/var/cache/someone");
    EXPECT_EQ(Platform::Paths::configDir(), "/home/someone/.config/quillmere");
    EXPECT_EQ(Platform::Paths::stateDir(), "/home/someone/.local/state/quillmere");
    EXPECT_EQ(Platform::Paths::cacheDir(), "/var/cache/someone/quillmere");
    EXPECT_EQ(Platform::Paths::dotDir(), "/home/someone/.quillmere");
}

TEST(Paths, OutputDirPrefersAnExistingRuntimeDir)
{
    QTemporaryDir runtime;
    EnvGuard home("HOME", "/home/someone");
    EnvGuard cache("XDG_CACHE_HOME", QByteArray());
    {
        EnvGuard xdg("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        EXPECT_EQ(Platform::Paths::outputDir(), runtime.path() + "/quillmere");
    }
    EnvGuard missing("XDG_RUNTIME_DIR", "/nonexistent/runtime");
    EXPECT_EQ(Platform::Paths::outputDir(), "/home/someone/.cache/quillmere/out");
}

TEST(Paths, EnsureDirMakesPrivateFolders)
{
    QTemporaryDir root;
    const QString deep = root.path() + "/a/b/c";
    ASSERT_TRUE(Platform::Paths::ensureDir(deep));
    EXPECT_TRUE(QFileInfo(deep).isDir());
    EXPECT_EQ(QFileInfo(deep).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}
