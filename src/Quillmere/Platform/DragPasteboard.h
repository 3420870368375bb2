#pragma once

#include <QtGlobal>

namespace Platform {

/// The session's drag-and-drop selection. A file drag from any application takes it over,
/// so a change of its owner since a button went down tells a file drag from a window move.
class DragPasteboard {
public:
    DragPasteboard() = delete;

    /// A value that changes when a drag puts something on offer; 0 without X11.
    static quint64 changeCount();
};

} // namespace Platform
