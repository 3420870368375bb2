import QtQuick
import Quillmere.Design
import Quillmere.Notch

// The thumbnail of a new screen capture, 36 × 24, with a faint border. Until the picture is
// read (or when it cannot be) the chip colour shows.
RoundedImage {
    property alias url: loader.url
    property alias video: loader.video
    readonly property alias loader: loader

    implicitWidth: 36
    implicitHeight: 24
    radius: 5
    fill: DS.N.chip
    borderColor: DS.withOpacity("white", 0.2)
    borderWidth: 1
    image: loader.image

    CaptureThumbLoader { id: loader }
}
