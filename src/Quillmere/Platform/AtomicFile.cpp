#include "Platform/AtomicFile.h"

#include "Platform/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringView>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform::AtomicFile {

namespace {

// ".<name>.quillmere-tmp-<pid>-XXXXXX": the pid tells at launch whether a writer may still
// be at work.
const QString kMarker = QStringLiteral(".quillmere-tmp-");

// A write that takes longer than this is not one in progress.
constexpr qint64 kStaleAgeSeconds = 3600;

QString describe(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        if (written == 0) {
            errno = EIO;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

QString resolved(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString target = info.symLinkTarget();
    return target.isEmpty() ? path : target;
}

} // namespace

int write(const QString& path, const QByteArray& bytes, int mode, QString* error, bool keepOldMode)
{
    const QString target = resolved(path);
    const QFileInfo info(target);
    const QByteArray targetName = QFile::encodeName(target);
    QByteArray temporary = QFile::encodeName(info.absolutePath() + QLatin1String("/.") + info.fileName() + kMarker
                                             + QString::number(::getpid()) + QStringLiteral("-XXXXXX"));

    const char* step = "create a temporary file";
    int failure = 0;
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        failure = errno;
    } else {
        struct stat old { };
        const mode_t wanted =
            keepOldMode && ::stat(targetName.constData(), &old) == 0 ? (old.st_mode & 07777) : mode_t(mode);
        if (::fchmod(fd, wanted) != 0) {
            step = "set its permissions";
            failure = errno;
        } else if (!writeAll(fd, bytes)) {
            step = "write";
            failure = errno;
        } else if (::fsync(fd) != 0) {
            // A full disk may only show here, when the data first has to reach it.
            step = "sync";
            failure = errno;
        }
        if (::close(fd) != 0 && failure == 0) {
            step = "close";
            failure = errno;
        }
        if (failure == 0 && ::rename(temporary.constData(), targetName.constData()) != 0) {
            step = "rename";
            failure = errno;
        }
        if (failure != 0)
            ::unlink(temporary.constData());
    }
    if (failure == 0) {
        // Makes the rename itself durable; the new file is in place whatever this says.
        const int folder =
            ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
        return 0;
    }
    const QString description = QStringLiteral("cannot %1: %2").arg(QLatin1String(step), describe(failure));
    if (error)
        *error = describe(failure);
    Log::info(QStringLiteral("Cannot write %1 (%2); the old file is kept").arg(Log::escaped(target), description));
    return failure;
}

namespace {

// The random part of mkstemp's names: six ASCII letters or digits.
bool isRandomSuffix(QStringView text)
{
    return text.size() == 6 && std::all_of(text.begin(), text.end(), [](QChar c) {
               return c.unicode() < 128 && std::isalnum(static_cast<unsigned char>(c.unicode()));
           });
}

// The writer's pid in a name of ours, ".<name>.quillmere-tmp-<pid>-XXXXXX"; none for any other
// name. Plain checks rather than a pattern: this runs at every launch, and a pattern engine
// would stay resident for it.
std::optional<QStringView> writerPid(QStringView name)
{
    // The tail holds no dot, so only the last marker can start it.
    const qsizetype marker = name.lastIndexOf(kMarker);
    if (!name.startsWith(QLatin1Char('.')) || marker < 2)
        return std::nullopt;
    const QStringView tail = name.sliced(marker + kMarker.size());
    if (tail.size() < 8 || tail[tail.size() - 7] != QLatin1Char('-') || !isRandomSuffix(tail.last(6)))
        return std::nullopt;
    const QStringView digits = tail.first(tail.size() - 7);
    if (!std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    return digits;
}

// The token's and the hook copy's temporaries in ~/.quillmere, and the preferences'
// "defaults.json.XXXXXX", as older versions made them.
bool isOlderTemporary(QStringView name)
{
    for (const QLatin1String stem :
         {QLatin1String(".token"), QLatin1String(".quillmere-hook"), QLatin1String("defaults.json")}) {
        if (name.size() == stem.size() + 7 && name.startsWith(stem) && name[stem.size()] == QLatin1Char('.')
            && isRandomSuffix(name.last(6)))
            return true;
    }
    return false;
}

} // namespace

bool isStaleTemporary(const QString& folder, const QString& fileName)
{
    const std::optional<QStringView> pidText = writerPid(fileName);
    if (!pidText && !isOlderTemporary(fileName))
        return false;
    const QFileInfo info(QDir(folder).filePath(fileName));
    if (!info.isFile() || info.isSymLink())
        return false;
    const bool old = info.lastModified().secsTo(QDateTime::currentDateTime()) > kStaleAgeSeconds;
    if (!pidText)
        return old;
    bool ok = false;
    const qint64 pid = pidText->toLongLong(&ok);
    if (!ok || pid <= 0 || pid > INT_MAX)
        return true;
    if (pid == ::getpid())
        return true;
    const bool gone = ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
    return gone || old;
}

int removeStaleTemporaries(const QString& folder)
{
    int removed = 0;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!isStaleTemporary(folder, name))
            continue;
        if (QFile::remove(QDir(folder).filePath(name)))
            ++removed;
    }
    if (removed > 0)
        Log::info(QStringLiteral("Removed %1 temporary files of interrupted writes in %2")
                      .arg(removed)
                      .arg(Log::escaped(folder)));
    return removed;
}

} // namespace Platform::AtomicFile
