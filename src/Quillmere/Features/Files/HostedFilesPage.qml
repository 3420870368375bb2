import QtQuick
import Quillmere

// The files page as the notch's page host shows it; the host is its parent.
FilesPage {
    shelf: FileShelf
    fileDragNearby: parent && parent.notchState ? parent.notchState.fileDragNearby : false
}
