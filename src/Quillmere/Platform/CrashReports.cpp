/*
 * Finds the newest crash report in a folder and turns it into what the diagnostics show. latest()
 * lists the folder afresh on each call, keeps the matching files changed within the window, and
 * has NotchCore parse just the newest of them. Nothing is cached or deleted.
 */
#include "Platform/CrashReports.h"

#include "NotchCore/CrashReport.h"
#include "Platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace Platform {

namespace {
// Reports are a few kilobytes; anything far larger is not one of ours.
constexpr qint64 kLargestReport = 1 << 20;
} // namespace

FolderCrashReports::FolderCrashReports(const QString& folder) : m_folder(folder) {}

QString FolderCrashReports::defaultFolder()
{
    return Paths::stateDir() + QStringLiteral("/crashes");
}

std::optional<RecentCrash> FolderCrashReports::latest(const QDateTime& now) const
{
    const QDir folder(m_folder);
    if (!folder.exists())
        return std::nullopt;
    const QDateTime since = now.addSecs(-kWindowSeconds);
    QList<QFileInfo> recent;
    for (const QFileInfo& info : folder.entryInfoList(QDir::Files | QDir::Hidden)) {
        if (!info.fileName().startsWith(QLatin1String("Quillmere")) || info.suffix() != QLatin1String("crash"))
            continue;
        const QDateTime modified = info.lastModified();
        // The bound is strict: a report exactly 14 days old no longer counts.
        if (modified.isValid() && modified > since)
            recent.append(info);
    }
    if (recent.isEmpty())
        return std::nullopt;
    const auto newest = std::max_element(recent.cbegin(), recent.cend(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() < b.lastModified();
    });

    QFile file(newest->filePath());
    // A newest report that cannot be opened ends the search; older ones are not tried in its
    // place.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = file.read(kLargestReport);
    const std::optional<NotchCore::CrashReport> report =
        NotchCore::parseCrashReport(std::string_view(text.constData(), std::size_t(text.size())));
    if (!report)
        return std::nullopt;

    RecentCrash crash;
    crash.date = newest->lastModified();
    crash.version = QString::fromStdString(report->version);
    crash.type = QString::fromStdString(report->signal);
    for (const std::string& frame : report->frames)
        crash.frames << QString::fromStdString(frame);
    // Counts files by name and age alone; the ones other than the newest were not opened.
    crash.count = int(recent.size());
    return crash;
}

} // namespace Platform
