#pragma once

#include <QByteArray>
#include <QString>

namespace Platform {

/// Whole-file writes that never leave a reader half a file, and never lose the old file.
namespace AtomicFile {

/// Writes `bytes` to `path` through a temporary file in the same folder: every write, the
/// sync to disk, the close and the rename are checked. On any failure (a full disk, a file
/// size limit, a folder that cannot be written) the temporary is removed, the old file stays
/// exactly as it was, a log line says so, and the errno is returned; 0 on success. The new
/// file has `mode`, or the old file's permissions when `keepOldMode` is set and there is an
/// old file; it has them from its first byte. A symbolic link is followed, so
/// the file it points to is replaced and the link stays. `error`, when given, receives the
/// description of the failure.
int write(const QString& path, const QByteArray& bytes, int mode = 0600, QString* error = nullptr,
          bool keepOldMode = true);

/// Whether `fileName` (no folder) is a temporary file that write() leaves behind when the
/// process dies in the middle, or one of the older temporaries of this program, and nobody
/// can still be writing it: its process is gone or is this one (writes are synchronous, so
/// none of ours is in flight while the caller looks), or it is older than an hour.
bool isStaleTemporary(const QString& folder, const QString& fileName);

/// Removes the stale temporaries (isStaleTemporary()) of `folder`; returns how many.
int removeStaleTemporaries(const QString& folder);

} // namespace AtomicFile
} // namespace Platform
