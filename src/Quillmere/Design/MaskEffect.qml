import QtQuick

// `source` kept where `maskSource` is opaque (source × the mask's alpha), both texture
// providers of this item's size: a layer, an Image or a ShaderEffectSource. As a layer's
// effect only `maskSource` is set. A mask drawn from a picture in nine slices gives where its
// corner slices end in the item (`maskEdges`) and in the picture (`maskCuts`), as fractions
// (left, top, right, bottom); the default reads the mask as it is. `maskUnder` at 1 draws the
// mask's own picture under what it keeps, as if it had been drawn first. A source that covers
// another rect than the item gives where the item lies in it (`sourceWindow`: x, y, width,
// height as fractions of the source); outside it the source is transparent. The source is kept
// at `sourceOpacity`, the mask's picture at the item's own. Drawn by a shader: the software
// scene graph shows nothing.
ShaderEffect {
    property var source
    property var maskSource
    property vector4d maskEdges: Qt.vector4d(1, 1, 0, 0)
    property vector4d maskCuts: Qt.vector4d(1, 1, 0, 0)
    property real maskUnder: 0
    property vector4d sourceWindow: Qt.vector4d(0, 0, 1, 1)
    property real sourceOpacity: 1

    fragmentShader: Qt.resolvedUrl("shaders/mask.frag.qsb")
}
