#pragma once

#include <QString>
#include <QStringList>

#include <optional>

/// What the program answers from its arguments alone, before it shows anything or looks
/// for a running instance: its usage and its version.
namespace CommandLine {

/// The text of `quillmere --help`: the options and the quillmere:// commands.
QString usage();
/// The text of `quillmere --version`.
QString version();
/// The text to print and exit with when the arguments ask for help or the version (the
/// first such argument decides); none when the program is to run.
std::optional<QString> answer(const QStringList& arguments);

} // namespace CommandLine
