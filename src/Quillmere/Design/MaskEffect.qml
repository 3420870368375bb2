import QtQuick

// `source` kept where `maskSource` is opaque (source × the mask's alpha), both texture
// providers of this item's size: a layer, an Image or a ShaderEffectSource. As a layer's
// effect only `maskSource` is set. Drawn by a shader: the software scene graph shows nothing.
ShaderEffect {
    property var source
    property var maskSource

    fragmentShader: Qt.resolvedUrl("shaders/mask.frag.qsb")
}
