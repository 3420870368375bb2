#include "Dev/FrameLog.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QQuickWindow>

namespace {
struct WindowClock {
    QElapsedTimer sinceLast;
    int serial = 0;
};
} // namespace

FrameLog::FrameLog(const QString& path)
{
    if (path.isEmpty())
        return;
    auto file = std::make_unique<QFile>(path);
    // Lines are flushed one by one so a killed process leaves a complete log.
    if (file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        m_file = std::move(file);
}

FrameLog::~FrameLog() = default;

void FrameLog::attach(QQuickWindow* window)
{
    if (!window || !m_file)
        return;
    auto clock = std::make_shared<WindowClock>();
    clock->serial = m_nextSerial++;
    // frameSwapped comes from the render thread under the threaded loop: connect directly so
    // the timestamp is the swap's, not the moment the GUI thread gets round to it.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [this, clock] {
            const bool first = !clock->sinceLast.isValid();
            const double ms = first ? 0.0 : clock->sinceLast.nsecsElapsed() / 1e6;
            clock->sinceLast.start();
            write(QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + ' ' + QByteArray::number(clock->serial)
                  + ' ' + (first ? QByteArrayLiteral("-") : QByteArray::number(ms, 'f', 3)) + '\n');
        },
        Qt::DirectConnection);
}

void FrameLog::write(const QByteArray& line)
{
    QMutexLocker lock(&m_lock);
    m_file->write(line);
    m_file->flush();
}
