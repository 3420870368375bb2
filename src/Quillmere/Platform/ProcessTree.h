#pragma once

#include <QString>

#include <optional>

namespace Platform {

/// Processes as /proc shows them, and which application a helper process belongs to.
/// Reads files only; any thread.
class ProcessTree {
public:
    struct Process {
        qint64 pid = 0;
        qint64 parent = 0;
        QString name;       ///< the kernel's short name (comm)
        QString executable; ///< the program's path; empty when it cannot be read
    };

    /// `root` is the proc file system's mount point; tests pass a folder of their own.
    explicit ProcessTree(QString root = QStringLiteral("/proc"));

    /// The process, or nothing when it is gone or unreadable.
    std::optional<Process> process(qint64 pid) const;

    /// The application that `pid` belongs to: the process itself, unless its parent runs
    /// the same program (browsers' and Electron programs' helpers) or it is one of the
    /// web-content helpers that never stand alone; then the same question of the parent.
    /// Stops below PID 2. Nothing when `pid` itself is gone.
    std::optional<Process> application(qint64 pid) const;

    /// The file name of the program: of its executable, else its short name.
    static QString programName(const Process& process);

private:
    QString m_root;
};

} // namespace Platform
