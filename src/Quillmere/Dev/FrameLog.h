#pragma once

#include <QMutex>
#include <QString>

#include <atomic>
#include <memory>

class QFile;
class QQuickWindow;

/// Frame-interval log for measuring animations by hand. Made on a file path (the Shell passes
/// QUILLMERE_FRAME_LOG), every attached window appends one line per swapped frame:
/// "<ms since epoch> <window serial> <ms since that window's previous frame> <ms the frame took,
/// from its update request or sync to its swap>". Without a path,
/// or when the file cannot be opened, attaching does nothing and costs nothing.
class FrameLog final {
public:
    explicit FrameLog(const QString& path);
    ~FrameLog();
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;

    /// Whether frames are being written.
    bool isOpen() const { return m_file != nullptr; }
    /// Logs the window's frames from now on; the log must outlive the window.
    void attach(QQuickWindow* window);

private:
    void write(const QByteArray& line);

    std::unique_ptr<QFile> m_file;
    QMutex m_lock;
    std::atomic<int> m_nextSerial{0};
};
