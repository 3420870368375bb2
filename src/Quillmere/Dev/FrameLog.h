#pragma once

class QQuickWindow;

/// Frame-interval log for measuring animations by hand. With QUILLMERE_FRAME_LOG set to a
/// file path, every attached window appends one line per swapped frame:
/// "<ms since epoch> <window serial> <ms since that window's previous frame>".
/// Without the variable, attaching does nothing and costs nothing.
namespace FrameLog {

void attach(QQuickWindow* window);

} // namespace FrameLog
