#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace Platform {

/// What the diagnostics say of the program's latest crash.
struct RecentCrash {
    /// When the report was last written (its file's modification time).
    QDateTime date;
    /// The version that crashed; "?" when the report names none.
    QString version;
    /// The signal ("SIGSEGV"); "unknown" when the report names none.
    QString type;
    /// The program's own functions in the backtrace, innermost first.
    QStringList frames;
    /// How many reports were written in the 14 days, this one included.
    int count = 0;
};

/// The crash reports the program wrote about itself. GUI thread only.
class CrashReports {
public:
    /// How far back a crash still counts.
    static constexpr qint64 kWindowSeconds = 14 * 24 * 3600;

    virtual ~CrashReports() = default;
    /// The newest report written within the 14 days before `now`; none when there is none, or
    /// it cannot be read or is not a report.
    virtual std::optional<RecentCrash> latest(const QDateTime& now) const = 0;
};

/// The reports in a folder (the one CrashHandler::install writes to): files whose name
/// begins with "Quillmere" and ends in ".crash".
class FolderCrashReports final : public CrashReports {
public:
    explicit FolderCrashReports(const QString& folder);

    std::optional<RecentCrash> latest(const QDateTime& now) const override;

    /// $XDG_STATE_HOME/quillmere/crashes.
    static QString defaultFolder();

private:
    QString m_folder;
};

} // namespace Platform
