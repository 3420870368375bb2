#pragma once

#include <QString>
#include <QStringList>

#include <exception>

namespace Platform {
class Clock;
}

/// Connects the coding agent to this program: installs the hook executable into
/// ~/.quillmere/bin and adds (or removes) one hook entry per hooked event in
/// ~/.claude/settings.json, leaving every other tool's entries and every other member alone.
/// All operations run synchronously on the calling thread.
class HookInstaller {
public:
    /// A failure of an installer operation. The installer's own errors carry the domain
    /// "Quillmere" (code 1: no hook executable to install; code 2: the settings file's top
    /// level is not an object); file errors carry "POSIX" and errno, parse errors "JSON".
    class Error : public std::exception {
    public:
        Error(QString domain, int code, QString description);
        const QString& domain() const { return m_domain; }
        int code() const { return m_code; }
        const QString& description() const { return m_description; }
        const char* what() const noexcept override { return m_what.constData(); }

    private:
        QString m_domain;
        int m_code;
        QString m_description;
        QByteArray m_what;
    };

    /// An installer that copies the hook executable at `scriptSource` (by default
    /// quillmere-hook beside the running program) and stamps backups with `clock`.
    explicit HookInstaller(const Platform::Clock& clock, QString scriptSource = defaultScriptSource());

    /// The hooked events that run the hook with "event"; "PermissionRequest" is hooked too,
    /// with "permission".
    static const QStringList events;

    /// True when the settings file can be read and mentions "quillmere-hook" anywhere.
    static bool isInstalled();
    /// Copies the hook executable to ~/.quillmere/bin/quillmere-hook (mode 0755), replacing
    /// any earlier copy in one step. Throws Error.
    void installScript() const;
    /// installScript() for the launch: a failure is logged, not thrown. True on success.
    bool refreshScript() const;
    /// installScript(), then adds this program's entries. Throws Error; a settings file that
    /// cannot be parsed, or whose top level is not an object, is left untouched.
    void install() const;
    /// Removes this program's entries; the installed hook stays. Throws Error.
    static void uninstall();

    /// The hook executable that installScript() copies.
    QString scriptSource() const { return m_scriptSource; }
    /// quillmere-hook beside the running program.
    static QString defaultScriptSource();

    /// The command the agent runs: the installed hook's path, each byte outside
    /// [A-Za-z0-9_./-] escaped for the shell, a space, then `argument`.
    static QString command(const QString& scriptPath, const QString& argument);

private:
    const Platform::Clock& m_clock;
    QString m_scriptSource;
};
