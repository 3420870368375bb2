/*
 * Gives a test a home folder of its own by pointing HOME and three XDG variables into a temporary
 * directory while an object lives. Guards set each variable and later put the old state back, so
 * the object has to exist before the code under test looks up its paths. Two helpers read and
 * write whole files there.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <utility>

namespace Testing {

/// Sets an environment variable for a scope and restores it afterwards.
class EnvGuard {
public:
    EnvGuard(const char* name, const QByteArray& value)
        : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~EnvGuard()
    {
        // A variable that was unset is removed again, since an empty value is not the same as
        // none.
        if (m_had)
            qputenv(m_name.constData(), m_old);
        else
            qunsetenv(m_name.constData());
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    QByteArray m_name, m_old;
    bool m_had;
};

/// A throwaway home folder (optionally with an awkward name) with the XDG folders under it.
class TempHome {
public:
    explicit TempHome(const QString& name = QStringLiteral("home"))
        : m_path(m_root.path() + QLatin1Char('/') + name), m_home("HOME", QFile::encodeName(m_path)),
          m_config("XDG_CONFIG_HOME", QFile::encodeName(m_path + QStringLiteral("/.config"))),
          m_state("XDG_STATE_HOME", QFile::encodeName(m_path + QStringLiteral("/.local/state"))),
          m_cache("XDG_CACHE_HOME", QFile::encodeName(m_path + QStringLiteral("/.cache")))
    {
        QDir().mkpath(m_path);
    }
    const QString& path() const { return m_path; }
    QString file(const QString& relative) const { return m_path + QLatin1Char('/') + relative; }

private:
    // Order matters: the path is built from the root and the guards from the path, and destruction
    // in reverse restores the environment before the folder is deleted.
    QTemporaryDir m_root;
    QString m_path;
    EnvGuard m_home, m_config, m_state, m_cache;
};

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same result as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace Testing
