import QtQuick
import Quillmere.Notch

// The notch's horizontal shake: animating `travel` from n to n + 1 swings it three times,
// each swing smaller, ending where it started.
Translate {
    property real travel: 0

    x: BandPresenter.shakeOffset(travel)
    y: 0
}
