import QtQuick
import Quillmere.Features.Mirror

// The mirror page as the notch's page host shows it.
MirrorPage {
    m: MirrorModel
}
