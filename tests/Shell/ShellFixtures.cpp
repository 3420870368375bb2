/*
 * Reads back the tail of the log file for the tests, and gives the whole test binary a home and
 * runtime directory of its own.
 */
#include "ShellFixtures.h"

#include "Platform/Log.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace Testing {

QStringList logMessagesSince(qint64 offset)
{
    QFile file(Log::fileURL());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    file.seek(offset);
    QStringList messages;
    // Drops the stamp up to the first "] ", so "[x] Quillmere ready" gives "Quillmere ready".
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts))
        messages << line.mid(line.indexOf("] ") + 2);
    return messages;
}

qint64 logSize()
{
    return QFileInfo(Log::fileURL()).size();
}

namespace {
// Every test of the binary runs in one throwaway home, set before any store reads it.
class ThrowawayHome final : public ::testing::Environment {
public:
    void SetUp() override
    {
        const QString root = QFileInfo(m_dir.path()).canonicalFilePath();
        for (const char* name : {"home", "runtime"})
            QDir(root).mkpath(name);
        QFile::setPermissions(root + "/runtime",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("HOME", (root + "/home").toUtf8());
        qputenv("XDG_RUNTIME_DIR", (root + "/runtime").toUtf8());
        // With these unset, lookups fall back to paths below the new HOME instead of the user's
        // own directories.
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
            qunsetenv(name);
    }

private:
    QTemporaryDir m_dir;
};

// Registered while static objects are initialised, before any test runs; GoogleTest takes
// ownership and deletes the object.
const auto* const g_home = ::testing::AddGlobalTestEnvironment(new ThrowawayHome);
} // namespace

} // namespace Testing
