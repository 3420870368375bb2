import QtQuick
import Quillmere.Features.Files

// The files page as the notch's page host shows it; the host is its parent.
FilesPage {
    shelf: FileShelf
    fileDragNearby: parent && parent.notchState ? parent.notchState.fileDragNearby : false
}
