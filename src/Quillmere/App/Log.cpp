/*
 * Writes each message with a time stamp to standard output and to a file, and keeps the latest
 * lines in memory for the interface. info() does the writing on the calling thread under a lock,
 * then queues append() to the thread of the shared object, which alone changes the list.
 */
#include "App/Log.h"

#include "Platform/Clock.h"
#include "Platform/Paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QMetaObject>
#include <QQmlEngine>

#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {
std::mutex g_writeMutex;

QString timeFormat()
{
    // The long time format without its zone: hours, minutes and seconds in the user's style.
    static const QString format = [] {
        // In Qt's time formats "t" stands for the zone; removing it can leave a space at the end,
        // which trimmed() takes off.
        QString f = QLocale::system().timeFormat(QLocale::LongFormat);
        f.remove(QLatin1Char('t'));
        return f.trimmed();
    }();
    return format;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // write() may take only part of the bytes, so the loop goes on from where it stopped; a
        // line of 100 bytes may need a call for 60 and another for 40.
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}
} // namespace

Log& Log::shared()
{
    static Log* instance = [] {
        auto* log = new Log;
        // The first call may come from a worker thread. Without the move, queued appends would
        // wait on that thread, which may run no event loop.
        if (QCoreApplication::instance())
            log->moveToThread(QCoreApplication::instance()->thread());
        return log;
    }();
    return *instance;
}

Log* Log::create(QQmlEngine*, QJSEngine*)
{
    // Without this the QML engine would take ownership of the singleton and delete an object that
    // C++ code still uses.
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

QString Log::fileURL()
{
    return Platform::Paths::stateDir() + QStringLiteral("/Quillmere.log");
}

QString Log::stamp(const QString& message)
{
    const QTime time = Platform::Clock::instance().now().time();
    return QLatin1Char('[') + QLocale::system().toString(time, timeFormat()) + QStringLiteral("] ") + message;
}

void Log::info(const QString& message)
{
    const QString line = stamp(message);
    const QByteArray bytes = line.toUtf8() + '\n';
    {
        // One lock for both outputs, so lines from two threads never interleave.
        std::lock_guard lock(g_writeMutex);
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
        std::fflush(stdout);
        // The XDG state folder usually does not exist on a fresh account; without it the
        // log would never be written.
        const QString path = fileURL();
        Platform::Paths::ensureDir(Platform::Paths::stateDir());
        // Opened anew for each line, so a file removed meanwhile is created again. Appending puts
        // each write at the file's current end, and a new file is readable and writable by its
        // owner only.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        // If the file cannot be opened, the line still reaches standard output and the list in
        // memory.
        if (fd >= 0) {
            writeAll(fd, bytes);
            ::close(fd);
        }
    }
    Log* log = &shared();
    // The lambda holds its own copy of the line, since info() has usually returned before it runs.
    QMetaObject::invokeMethod(log, [log, line] { log->append(line); }, Qt::QueuedConnection);
}

void Log::append(const QString& line)
{
    m_lines.append(line);
    // Drops the oldest lines, just as many as exceed the limit, before listeners are told.
    if (m_lines.size() > kMaxLines)
        m_lines.erase(m_lines.begin(), m_lines.begin() + (m_lines.size() - kMaxLines));
    emit linesChanged();
}
