#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace Platform {

/// Still pictures of video files, decoded with FFmpeg's libraries in the quillmere-video module,
/// which is loaded on first use. Blocking: call it from a worker thread, never from the GUI
/// thread. Without the module every picture is null.
namespace VideoFrame {

/// The frame at time zero of the video at `path`, turned the way the stream asks to be shown
/// (its display matrix) and scaled to fit within `bound` with its aspect ratio kept. A null
/// image when the file cannot be opened, has no video stream or no frame can be decoded.
QImage first(const QString& path, QSize bound);

/// Clockwise degrees, normalised to 0…360, that a 3 × 3 display matrix (as FFmpeg stores it)
/// asks the picture to be turned by; 0 for no matrix.
double rotation(const qint32* matrix);

} // namespace VideoFrame
} // namespace Platform
