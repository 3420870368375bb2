import QtQuick
import Quillmere

// The mirror page as the notch's page host shows it.
MirrorPage {
    m: MirrorModel
}
