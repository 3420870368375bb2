#pragma once

#include <QString>
#include <QStringList>

namespace Platform {

/// Starts other programs, detached from this one and without a shell. GUI thread only.
class Launcher {
public:
    virtual ~Launcher() = default;

    /// Starts `program` (a path, or a name looked up in $PATH) with `arguments`; whether it
    /// started.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
};

/// Starts programs with QProcess::startDetached.
class ProcessLauncher final : public Launcher {
public:
    bool startDetached(const QString& program, const QStringList& arguments) override;
};

} // namespace Platform
