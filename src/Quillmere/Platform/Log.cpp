#include "Platform/Log.h"

#include "Platform/Paths.h"
#include "Platform/QmlInstances.h"

#include <QFile>
#include <QLocale>
#include <QMetaObject>
#include <QTime>

#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {
std::mutex g_writeMutex;
// The Log object that takes the lines; guarded by the write lock.
Log* g_lines = nullptr;

QString timeFormat()
{
    // The long time format without its zone: hours, minutes and seconds in the user's style.
    static const QString format = [] {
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
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}
} // namespace

Log::Log(QObject* parent) : QObject(parent)
{
    std::lock_guard lock(g_writeMutex);
    m_previous = g_lines;
    g_lines = this;
}

Log::~Log()
{
    std::lock_guard lock(g_writeMutex);
    if (g_lines == this)
        g_lines = m_previous.data();
}

Log* Log::create(QQmlEngine* engine, QJSEngine*)
{
    return Platform::QmlInstances::create<Log>(engine);
}

QString Log::fileURL()
{
    return Platform::Paths::stateDir() + QStringLiteral("/Quillmere.log");
}

QString Log::escaped(const QString& text)
{
    const auto needsEscape = [](char32_t c) {
        return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029 || (c >= 0x202a && c <= 0x202e)
            || (c >= 0x2066 && c <= 0x2069);
    };
    bool plain = true;
    for (const QChar c : text) {
        if (needsEscape(c.unicode())) {
            plain = false;
            break;
        }
    }
    if (plain)
        return text;
    QString out;
    out.reserve(text.size() + 8);
    for (const char32_t c : text.toUcs4()) {
        if (!needsEscape(c)) {
            out += QString::fromUcs4(&c, 1);
        } else if (c == '\n') {
            out += QStringLiteral("\\n");
        } else if (c == '\r') {
            out += QStringLiteral("\\r");
        } else if (c == '\t') {
            out += QStringLiteral("\\t");
        } else if (c < 0x100) {
            out += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
        } else {
            out += QStringLiteral("\\u{%1}").arg(uint(c), 4, 16, QLatin1Char('0'));
        }
    }
    return out;
}

QString Log::stamp(const QString& message)
{
    return stamp(message, QTime::currentTime());
}

QString Log::stamp(const QString& message, QTime time)
{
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
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) {
            writeAll(fd, bytes);
            ::close(fd);
        }
        // Posted while the lock holds the object alive; a posted call dies with its object.
        if (Log* log = g_lines)
            QMetaObject::invokeMethod(
                log, [log, line] { log->append(line); }, Qt::QueuedConnection);
    }
}

void Log::append(const QString& line)
{
    m_lines.append(line);
    ++m_total;
    if (m_lines.size() > kMaxLines)
        m_lines.erase(m_lines.begin(), m_lines.begin() + (m_lines.size() - kMaxLines));
    emit linesChanged();
}
