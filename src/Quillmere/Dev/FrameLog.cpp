#include "Dev/FrameLog.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QQuickWindow>

#include <atomic>
#include <memory>

namespace FrameLog {
namespace {

QMutex s_fileLock;

QFile* logFile()
{
    // Opened once and kept for the life of the process; lines are flushed one by one so a
    // killed process leaves a complete log.
    static QFile* file = [] {
        const QString path = qEnvironmentVariable("QUILLMERE_FRAME_LOG");
        if (path.isEmpty())
            return static_cast<QFile*>(nullptr);
        auto* f = new QFile(path);
        if (!f->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            delete f;
            return static_cast<QFile*>(nullptr);
        }
        return f;
    }();
    return file;
}

struct Clock {
    QElapsedTimer sinceLast;
    int serial = 0;
};

} // namespace

void attach(QQuickWindow* window)
{
    if (!window || !logFile())
        return;
    static std::atomic<int> nextSerial{0};
    auto clock = std::make_shared<Clock>();
    clock->serial = nextSerial++;
    // frameSwapped comes from the render thread under the threaded loop: connect directly so
    // the timestamp is the swap's, not the moment the GUI thread gets round to it.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [clock] {
            const bool first = !clock->sinceLast.isValid();
            const double ms = first ? 0.0 : clock->sinceLast.nsecsElapsed() / 1e6;
            clock->sinceLast.start();
            const QByteArray line = QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + ' '
                + QByteArray::number(clock->serial) + ' '
                + (first ? QByteArrayLiteral("-") : QByteArray::number(ms, 'f', 3)) + '\n';
            QMutexLocker lock(&s_fileLock);
            if (QFile* f = logFile()) {
                f->write(line);
                f->flush();
            }
        },
        Qt::DirectConnection);
}

} // namespace FrameLog
