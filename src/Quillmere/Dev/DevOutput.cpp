#include "Dev/DevOutput.h"

#include "Platform/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace DevOutput {

namespace {
// Resolves the path component by component, so that ".." after a link climbs out of the
// link's target as the file system would, not out of the link's own folder.
std::optional<QString> realPath(const QString& path)
{
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path);
    QString current = QStringLiteral("/");
    bool existing = true;
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            current = QFileInfo(current).path();
            // Writers clean a path before they create it, so what follows the ".." is looked
            // up again even when the component before it did not exist.
            existing = QFileInfo::exists(current);
            continue;
        }
        const QString next = current == QLatin1String("/") ? current + part : current + QLatin1Char('/') + part;
        const QFileInfo info(next);
        if (existing && info.isSymLink()) {
            const QString target = info.canonicalFilePath();
            if (target.isEmpty())
                return std::nullopt;
            current = target;
        } else if (existing && info.exists()) {
            current = info.canonicalFilePath();
        } else {
            existing = false;
            current = next;
        }
    }
    return current;
}
} // namespace

std::optional<QString> resolve(const QString& path)
{
    const auto root = realPath(Platform::Paths::outputDir());
    const auto resolved = realPath(path);
    if (!root || !resolved)
        return std::nullopt;
    if (*resolved == *root || resolved->startsWith(*root + QLatin1Char('/')))
        return resolved;
    return std::nullopt;
}

QString defaultPath(const QString& name)
{
    return Platform::Paths::outputDir() + QLatin1Char('/') + name;
}

} // namespace DevOutput
