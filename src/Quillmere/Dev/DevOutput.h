#pragma once

#include <QString>

#include <optional>

/// The one folder the developer commands may write into (Platform::Paths::outputDir()).
namespace DevOutput {

/// `path` made absolute (relative to the current folder), with "." and ".." resolved and
/// every symbolic link of its existing part followed; nothing when the result lies outside
/// the output folder or ends in a link to nowhere. The path need not exist yet.
std::optional<QString> resolve(const QString& path);

/// The default folder or file `name` inside the output folder.
QString defaultPath(const QString& name);

} // namespace DevOutput
