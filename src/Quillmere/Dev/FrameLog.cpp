#include "Dev/FrameLog.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QQuickWindow>
#include <QThread>

namespace {
struct WindowClock {
    QElapsedTimer sinceLast;
    QElapsedTimer running; // one monotonic clock for both threads' stamps
    QThread* guiThread = nullptr;
    std::atomic<qint64> frameStart{-1};
    std::atomic<qint64> nextStart{-1};
    std::atomic<bool> syncing{false};
    // The last sync ran on the GUI thread: the basic loops draw there, inside the request.
    std::atomic<bool> syncedOnGui{false};
    std::atomic<int> syncs{0};
    int serial = 0;

    // A sync on the GUI thread that is not swapped by the time the GUI thread goes on had
    // nothing to draw: no frame is under way.
    void forgetUnswappedSync()
    {
        if (syncing && syncedOnGui) {
            syncing = false;
            frameStart = -1;
            nextStart = -1;
        }
    }
    // A request that drew nothing is replaced by the next one; one that comes while a frame
    // is still being drawn (the threaded loop) starts the frame after it.
    qint64 requested()
    {
        forgetUnswappedSync();
        const qint64 now = running.nsecsElapsed();
        (syncing ? nextStart : frameStart) = now;
        return now;
    }
    // A request handled without a sync starts no frame.
    void drewNothing(qint64 requestedAt)
    {
        for (auto* start : {&frameStart, &nextStart}) {
            qint64 expected = requestedAt;
            start->compare_exchange_strong(expected, -1);
        }
    }
    void synchronizing()
    {
        const bool onGui = QThread::currentThread() == guiThread;
        if (onGui)
            forgetUnswappedSync();
        ++syncs;
        syncing = true;
        syncedOnGui = onGui;
        qint64 unset = -1;
        frameStart.compare_exchange_strong(unset, running.nsecsElapsed());
    }
    // The frame's time from its start to now, or -1 when its start was not seen.
    qint64 swapped()
    {
        const qint64 now = running.nsecsElapsed();
        // A frame asked for while this one was drawn could only start now.
        const qint64 next = nextStart.exchange(-1);
        const qint64 start = frameStart.exchange(next < 0 ? -1 : now);
        syncing = false;
        return start < 0 ? -1 : now - start;
    }
};

// A frame asked for through requestUpdate starts when the update request arrives: the
// animations advance and items polish before the scene graph syncs. The request is handed on
// from here so the filter can tell whether it led to a sync (the basic loops draw inside it,
// the threaded loop waits inside it for the sync).
class UpdateRequestWatch final : public QObject {
public:
    UpdateRequestWatch(std::shared_ptr<WindowClock> clock, QObject* parent) : QObject(parent), m_clock(std::move(clock))
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::UpdateRequest)
            return QObject::eventFilter(watched, event);
        const int syncsBefore = m_clock->syncs;
        const qint64 requestedAt = m_clock->requested();
        static_cast<QObject*>(watched)->event(event);
        if (m_clock->syncs == syncsBefore)
            m_clock->drewNothing(requestedAt);
        else
            m_clock->forgetUnswappedSync();
        return true;
    }

private:
    std::shared_ptr<WindowClock> m_clock;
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
    clock->running.start();
    clock->guiThread = window->thread();
    window->installEventFilter(new UpdateRequestWatch(clock, window));
    // Frames that come without an update request (an expose) start at the sync.
    QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window, [clock] { clock->synchronizing(); }, Qt::DirectConnection);
    // frameSwapped comes from the render thread under the threaded loop: connect directly so
    // the timestamp is the swap's, not the moment the GUI thread gets round to it.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [this, clock] {
            const bool first = !clock->sinceLast.isValid();
            const double ms = first ? 0.0 : clock->sinceLast.nsecsElapsed() / 1e6;
            clock->sinceLast.start();
            const qint64 took = clock->swapped();
            const QByteArray work = took < 0 ? QByteArrayLiteral("-") : QByteArray::number(took / 1e6, 'f', 3);
            write(QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + ' ' + QByteArray::number(clock->serial)
                  + ' ' + (first ? QByteArrayLiteral("-") : QByteArray::number(ms, 'f', 3)) + ' ' + work + '\n');
        },
        Qt::DirectConnection);
}

void FrameLog::write(const QByteArray& line)
{
    QMutexLocker lock(&m_lock);
    m_file->write(line);
    m_file->flush();
}
